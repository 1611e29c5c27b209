// Function references, the traceback handler and the logging of script errors.
#include "lua/binding/Delegate.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Debug.h"
#include "lua/binding/StackCheck.h"

namespace Lua {
namespace {
const char* const kTracebackKey = "vantra.traceback";
}  // namespace

// Turns any error value into a message and keeps the traceback of the failing stack beside it.
int ErrorHandler(lua_State* L) {
    if (!lua_isstring(L, 1)) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1)) {
            lua_replace(L, 1);
        } else {
            lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
            lua_replace(L, 1);
        }
    }
    luaL_traceback(L, L, nullptr, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    lua_settop(L, 1);
    return 1;
}

void PushErrorHandler(lua_State* L, StateLife& life) {
    if (life.errorHandlerRef == LUA_NOREF) {
        lua_pushcfunction(L, ErrorHandler);
        life.errorHandler = lua_topointer(L, -1);
        life.errorHandlerRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, life.errorHandlerRef);
}

int PushHandlerForCall(lua_State* L, StateLife& life, bool& pushed) {
    pushed = false;
    // Index 1 beyond the top reads as nil (a null pointer).
    if (const void* first = lua_topointer(L, 1); first && first == life.errorHandler) return 1;
    int top = lua_gettop(L);
    lua_Debug running;
    if (top == 0 && tBoundCalls == 0 && lua_getstack(L, 0, &running) == 0) {
        PushErrorHandler(L, life);
        life.handlerPinned = true;
        return 1;
    }
    PushErrorHandler(L, life);
    pushed = true;
    return top + 1;
}

#ifndef NDEBUG
void CheckPinnedHandler(lua_State* L, const StateLife& life) {
    if (lua_topointer(L, 1) != life.errorHandler) {
        std::fprintf(stderr, "the traceback handler pinned at the bottom of the Lua stack is gone\n");
        std::abort();
    }
}
#endif

LuaException TakeError(lua_State* L, StateLife&, bool popHandler) {
    size_t len = 0;
    const char* msg = lua_tolstring(L, -1, &len);
    std::string message = msg ? std::string(msg, len) : "(unknown error)";
    lua_getfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    std::string traceback = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, popHandler ? 3 : 2);  // traceback, message, and the handler
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    return LuaException(message, traceback);
}

void ReportError(const LuaException& error) {
    Engine::Debug::LogError(error.what(), error.traceback);
}

LuaFunction LuaFunction::At(lua_State* L, int index) {
    LuaFunction f;
    if (lua_type(L, index) != LUA_TFUNCTION) return f;
    LUA_STACK_CHECK(L, 0);
    f._ref = std::make_shared<Ref>();
    f._ref->life = Life(L);
    lua_pushvalue(L, index);
    // Every thread shares the registry, so the reference is valid from the main thread.
    f._ref->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    f._life = f._ref->life.get();
    f._refId = f._ref->ref;
    return f;
}

LuaFunction::Ref::~Ref() {
    if (life && life->alive) luaL_unref(life->L, LUA_REGISTRYINDEX, ref);
}

void DelegateFactory::Init(lua_State* L) {
    LUA_STACK_CHECK(L, 0);
    StateLife& life = *Life(L);
    PushErrorHandler(L, life);
    lua_pop(L, 1);
}

}  // namespace Lua
