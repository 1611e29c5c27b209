// Function references, the traceback handler and the logging of script errors.
#include "lua/binding/Delegate.h"

#include "engine/Debug.h"
#include "lua/binding/StackCheck.h"

namespace Lua {
namespace {

const char* const kTracebackKey = "vantra.traceback";
const char* const kReportingKey = "vantra.reporting";

// Makes the wrapper of Reporting(): xpcall with the traceback handler, errors handed to `report`.
const char* const kReportingFactory = R"lua(
local handler, report = ...
local xpcall = xpcall
return function(f, withArguments)
    if not withArguments then
        -- No vararg frame for the per-frame calls.
        return function()
            local ok, message = xpcall(f, handler)
            if not ok then report(message) end
        end
    end
    return function(...)
        local ok, message = xpcall(f, handler, ...)
        if not ok then report(message) end
    end
end
)lua";

int ReportFromLua(lua_State* L);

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
        life.errorHandlerRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, life.errorHandlerRef);
}

int PinErrorHandler(lua_State* L) {
    if (lua_gettop(L) != 0) return 0;
    PushErrorHandler(L, *Life(L));
    return 1;
}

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

void ReportError(const LuaException& error) { Engine::Debug::LogError(error.what(), error.traceback); }

namespace {
// The message as the handler left it, with the traceback it kept.
int ReportFromLua(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    const char* traceback = lua_tostring(L, -1);
    ReportError(LuaException(message ? message : "(unknown error)", traceback ? traceback : ""));
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    return 0;
}
}  // namespace

LuaFunction LuaFunction::Reporting(bool withArguments) const {
    if (!IsAlive()) return {};
    lua_State* L = _ref->life->L;
    LUA_STACK_CHECK(L, 0);
    lua_getfield(L, LUA_REGISTRYINDEX, kReportingKey);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        if (luaL_loadbuffer(L, kReportingFactory, std::char_traits<char>::length(kReportingFactory),
                            "=reporting") != 0)
            throw std::logic_error(lua_tostring(L, -1));
        lua_pushcfunction(L, ErrorHandler);
        lua_pushcfunction(L, ReportFromLua);
        lua_call(L, 2, 1);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kReportingKey);
    }
    Push();
    lua_pushboolean(L, withArguments);
    lua_call(L, 2, 1);
    LuaFunction wrapped = At(L, -1);
    lua_pop(L, 1);
    return wrapped;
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
