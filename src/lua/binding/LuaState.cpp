// State creation, start, dispose, script runs and function look-up.
#include "lua/binding/LuaState.h"

#include <stdexcept>

#include "engine/Debug.h"
#include "lua/binding/BaseTypes.h"
#include "lua/binding/FileLoader.h"
#include "lua/binding/LuaLooper.h"
#include "lua/binding/ResumeDepth.h"
#include "lua/binding/StackCheck.h"

namespace Lua {

// Owns a `lua_State` from creation to close and runs scripts in it. `DoFile` and `DoString` differ
// only in where the text comes from: both compile it and let `RunLoaded` execute it under the
// traceback handler. `Start` comes before scripts that need the libraries or `require`, and after
// `Dispose` the pointer is null, so nothing may be run or looked up any more.
LuaState::LuaState() {
    _L = luaL_newstate();
    if (!_L) throw std::runtime_error("cannot create a Lua state");
    Data(_L);
}

LuaState::~LuaState() {
    Dispose();
}

// The standard libraries come first: the frame-event chunk reads `debug.traceback`, and the file
// loader edits `package.loaders`.
void LuaState::Start() {
    LUA_STACK_CHECK(_L, 0);
    luaL_openlibs(_L);
    InstallResumeDepth(_L);  // nested coroutine resumes are bounded
    OpenBaseTypes(_L);
    LuaLooper::OpenFrameEvents(_L);
    LuaFileUtils::Instance().Install(_L);
}

// References are marked dead before `lua_close`, so finalizers run by the close already see them
// as dead. The file loader is shared, so clearing it affects any other state too. A second call
// returns at once, which lets the destructor follow an explicit dispose.
void LuaState::Dispose() {
    if (!_L) return;
    MarkDisposed(_L);
    LuaFileUtils::Instance().Clear();
    lua_close(_L);
    _L = nullptr;
}

void LuaState::AddSearchPath(const std::string& folder) {
    LuaFileUtils::Instance().AddSearchPath(folder);
}

namespace {
// Expects the result of `luaL_loadbuffer`, with the chunk or the error message on top of the
// stack.
void RunLoaded(lua_State* L, int status) {
    StateLife& life = *Life(L);
    if (status != 0) {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load script";
        lua_pop(L, 1);
        throw LuaException(message, "");
    }
    PushErrorHandler(L, life);
    // The handler has to lie below the chunk, because the call consumes the chunk and leaves the
    // handler to be popped.
    lua_insert(L, -2);
    if (lua_pcall(L, 0, 0, -2) != 0) throw TakeError(L, life);
    lua_pop(L, 1);
}
}  // namespace

void LuaState::DoFile(const std::string& fileName) {
    LUA_STACK_CHECK(_L, 0);
    auto code = LuaFileUtils::Instance().ReadFile(fileName);
    if (!code) throw LuaException("cannot open " + fileName, "");
    RunLoaded(_L, luaL_loadbuffer(_L, code->data(), code->size(), ("@" + fileName).c_str()));
}

void LuaState::DoString(const std::string& code, const std::string& chunkName) {
    LUA_STACK_CHECK(_L, 0);
    RunLoaded(_L, luaL_loadbuffer(_L, code.data(), code.size(), chunkName.c_str()));
}

LuaFunction LuaState::GetFunction(const std::string& path, bool logMiss) const {
    LUA_STACK_CHECK(_L, 0);
    // Raw reads: a script's strict-mode metatable on _G must not turn a miss into an error.
    lua_pushvalue(_L, LUA_GLOBALSINDEX);
    size_t start = 0;
    bool found = true;
    for (;;) {
        size_t dot = path.find('.', start);
        // `UI.Login.Open` gives `UI`, then `Login` from position 3, then `Open` from position 9,
        // where no dot is left and the loop ends.
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!lua_istable(_L, -1)) {
            found = false;
            break;
        }
        lua_pushlstring(_L, part.data(), part.size());
        lua_rawget(_L, -2);
        // Dropping the parent table keeps exactly one value on the stack, so the single pop after
        // the loop fits every exit.
        lua_remove(_L, -2);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    LuaFunction f = found ? LuaFunction::At(_L, -1) : LuaFunction();
    lua_pop(_L, 1);
    if (!f && logMiss) Engine::Debug::LogWarning("Lua function " + path + " not exists");
    return f;
}

void LuaState::OpenLibrary(lua_CFunction opener, const char* name) {
    LUA_STACK_CHECK(_L, 0);
    StateLife& life = *Life(_L);
    PushErrorHandler(_L, life);
    lua_pushcfunction(_L, opener);
    lua_pushstring(_L, name);
    if (lua_pcall(_L, 1, 1, -3) != 0) throw TakeError(_L, life);
    // Stack from here: handler, module, loaded table. The module is copied into the table, then
    // all three are popped. An opener that returns nothing yields nil, which records no module.
    PushLoadedTable(_L);
    lua_pushvalue(_L, -2);
    lua_setfield(_L, -2, name);
    lua_pop(_L, 3);
}

}  // namespace Lua
