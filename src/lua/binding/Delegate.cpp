// Function references, the traceback handler and the logging of script errors.
#include "lua/binding/Delegate.h"

#include "engine/Debug.h"
#include "lua/binding/StackCheck.h"

namespace Lua {
namespace {

const char* const kTracebackKey = "vantra.traceback";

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

}  // namespace

void PushErrorHandler(lua_State* L, StateLife& life) {
    if (life.errorHandlerRef == LUA_NOREF) {
        lua_pushcfunction(L, ErrorHandler);
        life.errorHandlerRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, life.errorHandlerRef);
}

LuaException TakeError(lua_State* L, StateLife&) {
    size_t len = 0;
    const char* msg = lua_tolstring(L, -1, &len);
    std::string message = msg ? std::string(msg, len) : "(unknown error)";
    lua_getfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    std::string traceback = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 3);  // traceback, message, handler
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    return LuaException(message, traceback);
}

void ReportError(const LuaException& error) { Engine::Debug::LogError(error.what(), error.traceback); }

LuaFunction LuaFunction::At(lua_State* L, int index) {
    LuaFunction f;
    if (lua_type(L, index) != LUA_TFUNCTION) return f;
    LUA_STACK_CHECK(L, 0);
    f._ref = std::make_shared<Ref>();
    f._ref->life = Life(L);
    lua_pushvalue(L, index);
    // Every thread shares the registry, so the reference is valid from the main thread.
    f._ref->ref = luaL_ref(L, LUA_REGISTRYINDEX);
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
