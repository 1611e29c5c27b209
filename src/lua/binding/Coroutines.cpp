// The wait globals: each coroutine is driven by one engine task that awaits what the coroutine asked for.
#include "lua/binding/Coroutines.h"

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "lua/binding/Binding.h"
#include "lua/binding/Delegate.h"
#include "lua/binding/ResumeDepth.h"
#include "lua/binding/StackCheck.h"

namespace Lua {
namespace {

const char* const kRunningKey = "vantra.coroutines";  // thread -> true while it may run
char kWaitMarker;

enum WaitKind { kNextFrame = 0, kSeconds = 1, kFixed = 2, kEndOfFrame = 3 };

struct Host {
    Engine::Ref<Engine::Component> component;
};

void PushRunning(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kRunningKey);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kRunningKey);
    }
}

// Whether the coroutine anchored at `ref` may take its next step.
bool MayRun(lua_State* L, int ref) {
    PushRunning(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_rawget(L, -2);
    bool running = lua_toboolean(L, -1) != 0;
    lua_pop(L, 2);
    return running;
}

void Forget(lua_State* L, int ref) {
    PushRunning(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

Engine::Task Drive(std::shared_ptr<StateLife> life, int ref, int nargs) {
    for (;;) {
        if (!life->alive) co_return;  // the state was disposed: its coroutines are gone with it
        lua_State* L = life->L;
        if (!MayRun(L, ref)) {
            Forget(L, ref);
            co_return;
        }
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_State* co = lua_tothread(L, -1);
        lua_pop(L, 1);
        int status;
        {
            ResumeScope scope(L);  // counted with the script's own resumes; left before any wait
            if (const char* refusal = scope.refusal()) {
                Forget(L, ref);
                ReportError(LuaException(refusal, ""));
                co_return;
            }
            status = lua_resume(co, nargs);
        }
        nargs = 0;
        if (status == 0) {
            lua_settop(co, 0);  // its results go, so the coroutine reads as dead
            Forget(L, ref);
            co_return;
        }
        if (status != LUA_YIELD) {
            const char* message = lua_tostring(co, -1);
            std::string text = message ? message : "(error object is not a string)";
            luaL_traceback(L, co, nullptr, 0);
            std::string traceback = lua_tostring(L, -1);
            lua_pop(L, 1);
            Forget(L, ref);
            ReportError(LuaException(text, traceback));
            co_return;
        }
        int kind = kNextFrame;
        double seconds = 0;
        if (lua_gettop(co) >= 3 && lua_touserdata(co, -3) == &kWaitMarker) {
            kind = static_cast<int>(lua_tointeger(co, -2));
            seconds = lua_tonumber(co, -1);
        }
        lua_settop(co, 0);
        switch (kind) {
            case kSeconds:
                co_await Engine::WaitForSeconds{seconds};
                break;
            case kFixed:
                co_await Engine::WaitForFixedUpdate{};
                break;
            case kEndOfFrame:
                co_await Engine::WaitForEndOfFrame{};
                break;
            default:
                co_await Engine::NextFrame{};
                break;
        }
    }
}

int Start(lua_State* L) {
    Args(L).Function(1);
    auto* host = static_cast<Host*>(lua_touserdata(L, lua_upvalueindex(3)));
    Engine::Component* component = host->component.get();
    if (!component) throw std::runtime_error("StartCoroutine: the coroutine host is gone");
    // Its first step runs at once, nested in this call: refused as coroutine.resume refuses.
    if (const char* refusal = ResumeRefusal(L)) throw std::runtime_error(refusal);
    int nargs = lua_gettop(L) - 1;
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, -1);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    PushRunning(L);
    lua_pushvalue(L, -2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    // The function and its arguments move to the new thread; copies stay so the arguments stay in place.
    for (int i = 1; i <= nargs + 1; ++i) lua_pushvalue(L, i);
    lua_xmove(L, co, nargs + 1);
    component->StartCoroutine(Drive(Life(L), ref, nargs));
    return 1;  // the thread
}

int Stop(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTHREAD) throw ArgError(1, "coroutine expected, got " + KindName(L, 1));
    PushRunning(L);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 0;
}

// Yields (marker, kind, seconds) to the driving task. A plain C function: no C++ objects may be live
// when lua_yield or lua_error leaves it.
int YieldWait(lua_State* L, int kind, double seconds, const char* name) {
    if (lua_pushthread(L)) {
        lua_pop(L, 1);
        lua_pushfstring(L, "%s must be called inside a coroutine started with StartCoroutine", name);
        return lua_error(L);
    }
    lua_pop(L, 1);
    lua_pushlightuserdata(L, &kWaitMarker);
    lua_pushinteger(L, kind);
    lua_pushnumber(L, seconds);
    return lua_yield(L, 3);
}

int WaitSeconds(lua_State* L) {
    if (!lua_isnumber(L, 1)) {
        lua_pushliteral(L, "bad argument #1 to 'WaitForSeconds' (number expected)");
        return lua_error(L);
    }
    return YieldWait(L, kSeconds, lua_tonumber(L, 1), "WaitForSeconds");
}
int WaitFixed(lua_State* L) {
    return YieldWait(L, kFixed, 0, "WaitForFixedUpdate");
}
int WaitEndOfFrame(lua_State* L) {
    return YieldWait(L, kEndOfFrame, 0, "WaitForEndOfFrame");
}
int WaitNextFrame(lua_State* L) {
    return YieldWait(L, kNextFrame, 0, "WaitForNextFrame");
}

int HostGc(lua_State* L) {
    static_cast<Host*>(lua_touserdata(L, 1))->~Host();
    return 0;
}

}  // namespace

void RegisterCoroutines(lua_State* L, Engine::Component& host) {
    LUA_STACK_CHECK(L, 0);
    new (lua_newuserdata(L, sizeof(Host))) Host{Engine::Ref<Engine::Component>(&host)};
    lua_newtable(L);
    lua_pushcfunction(L, HostGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    PushClosure(L, Start, "StartCoroutine", 1);
    lua_setglobal(L, "StartCoroutine");
    PushFunction(L, Stop, "StopCoroutine");
    lua_setglobal(L, "StopCoroutine");
    lua_register(L, "WaitForSeconds", WaitSeconds);
    lua_register(L, "WaitForFixedUpdate", WaitFixed);
    lua_register(L, "WaitForEndOfFrame", WaitEndOfFrame);
    lua_register(L, "WaitForNextFrame", WaitNextFrame);
}

}  // namespace Lua
