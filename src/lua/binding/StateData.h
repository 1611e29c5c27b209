// What the binding layer keeps per Lua state: its classes, the C++ type map and the state's life token.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "lua/binding/Compat.h"

namespace Lua {

// Shared by a state and every reference into it; `alive` turns false when the state is disposed, so
// references held by C++ (callbacks, the bridge's globals) can tell without touching the dead state.
struct StateLife {
    lua_State* L = nullptr;  // the main thread
    bool alive = true;
    int errorHandlerRef = LUA_NOREF;     // the traceback handler used by every protected call
    const void* errorHandler = nullptr;  // that handler's identity (lua_topointer), once made
    bool handlerPinned = false;          // the handler stands at the bottom of the main thread's stack
};

// How many bound functions are running on this thread. The trampoline counts them: while one runs, the
// stack indices C++ sees are that function's own (index 1 is its first argument), so a protected call made
// then cannot use the handler pinned at the state's bottom. Lua runs on the main thread only; the count
// is per thread so that a state driven elsewhere (a test) keeps its own.
inline constinit thread_local int tBoundCalls = 0;
struct BoundCallScope {
    BoundCallScope() { ++tBoundCalls; }
    ~BoundCallScope() { --tBoundCalls; }
    BoundCallScope(const BoundCallScope&) = delete;
    BoundCallScope& operator=(const BoundCallScope&) = delete;
};

struct ClassInfo {
    std::string path;  // "Engine.GameObject"
    std::string name;  // "GameObject"
    const ClassInfo* base = nullptr;
    bool engineObject = false;
    int metatableRef = LUA_NOREF;  // instance metatable
    int classRef = LUA_NOREF;      // class table
    int methodsRef = LUA_NOREF, gettersRef = LUA_NOREF, settersRef = LUA_NOREF;
    int staticGettersRef = LUA_NOREF, staticSettersRef = LUA_NOREF;
    bool IsA(const ClassInfo* other) const {
        for (const ClassInfo* c = this; c; c = c->base)
            if (c == other) return true;
        return false;
    }
};

struct StateData {
    std::shared_ptr<StateLife> life = std::make_shared<StateLife>();
    std::vector<std::unique_ptr<ClassInfo>> classes;
    std::map<std::string, ClassInfo*> byPath;
    std::unordered_map<std::type_index, ClassInfo*> byType;
};

// The state's data, created on first use and freed with the state.
StateData& Data(lua_State* L);
const std::shared_ptr<StateLife>& Life(lua_State* L);

// Marks the state dead for every reference held by C++; called before lua_close.
void MarkDisposed(lua_State* L);

}  // namespace Lua
