// One Lua state with the binding layer: create, start, run scripts, look up functions, dispose.
#pragma once

#include <memory>
#include <string>

#include "lua/binding/Delegate.h"

namespace Lua {

class LuaState {
public:
    LuaState();  // a new state; nothing is opened until Start
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* L() const { return _L; }
    bool disposed() const { return _L == nullptr; }

    // Opens the standard libraries ("bit", "ffi" and "jit" included), the base types, and the file loader
    // as a package.loaders entry.
    void Start();
    // Marks every reference into the state dead, unloads the file loader's bundles and forgets its
    // registrations, and closes the state.
    void Dispose();

    // A folder the file loader searches outside bundle and editor mode.
    void AddSearchPath(const std::string& folder);

    // Runs a script found by the file loader ("Init.lua"); a missing script or a Lua error throws
    // LuaException.
    void DoFile(const std::string& fileName);
    void DoString(const std::string& code, const std::string& chunkName = "=chunk");

    // The function at a dotted path from the global table ("_G.Start", "UI.Login.Open"); empty when a
    // part is missing or the value is not a function, and then, with logMiss, the engine log gets
    // "Lua function <path> not exists".
    LuaFunction GetFunction(const std::string& path, bool logMiss = true) const;

    // Calls a native library opener and records the module it returns as loaded under `name`.
    void OpenLibrary(lua_CFunction opener, const char* name);

private:
    lua_State* _L = nullptr;
};

}  // namespace Lua
