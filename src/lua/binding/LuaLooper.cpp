// Frame-event lists kept in Lua, dispatched by the driver component each phase.
#include "lua/binding/LuaLooper.h"

#include <string>

#include "engine/Time.h"
#include "lua/binding/Delegate.h"
#include "lua/binding/StackCheck.h"

namespace Lua {
namespace {

// Runs the scripts' frame handlers once per engine phase. `OpenFrameEvents` executes the Lua chunk
// below, which creates the global `FrameEvents` and returns a dispatch function that is kept in
// the registry under this key. Each phase method goes through `Dispatch`, which calls that
// function with the phase name and the time step. `Remove` only marks an entry, so positions hold
// still while a phase runs; the dispatch function drops marked entries after its loop. Nothing
// runs until `SetLuaState` has been given a state.
const char* const kDispatchKey = "vantra.frameDispatch";

// The lists live in the state, so they die with it; the driver only says when a phase runs.
const char* const kFrameEvents = R"lua(
local report = ...
local lists = { Update = {}, LateUpdate = {}, FixedUpdate = {} }
local byHandle, nextHandle = {}, 0
local traceback = debug.traceback

local function handler(message)
    return { message = tostring(message), traceback = traceback("", 2) }
end

local function add(phase, fn, self)
    if type(fn) ~= "function" then
        error("FrameEvents." .. phase .. ": a function is expected, got " .. type(fn), 3)
    end
    nextHandle = nextHandle + 1
    local entry = { fn = fn, self = self, handle = nextHandle }
    local list = lists[phase]
    list[#list + 1] = entry
    byHandle[nextHandle] = entry
    return nextHandle
end

FrameEvents = {
    OnUpdate = function(fn, self) return add("Update", fn, self) end,
    OnLateUpdate = function(fn, self) return add("LateUpdate", fn, self) end,
    OnFixedUpdate = function(fn, self) return add("FixedUpdate", fn, self) end,
    Remove = function(handle)
        local entry = byHandle[handle]
        if not entry then return false end
        entry.removed = true
        byHandle[handle] = nil
        return true
    end,
}

-- Handlers added while a phase runs start with the next run of that phase.
return function(phase, dt)
    local list = lists[phase]
    local n, removed = #list, false
    for i = 1, n do
        local e = list[i]
        if not e.removed then
            local ok, err
            if e.self ~= nil then
                ok, err = xpcall(e.fn, handler, e.self, dt)
            else
                ok, err = xpcall(e.fn, handler, dt)
            end
            if not ok then report(err.message, err.traceback) end
        end
        if e.removed then removed = true end
    end
    if removed then
        local kept = {}
        for _, e in ipairs(list) do
            if not e.removed then kept[#kept + 1] = e end
        end
        lists[phase] = kept
    end
end
)lua";

// Called by the dispatch function for each failed handler. `lua_tostring` gives null for nil, and
// a `std::string` must not be built from null, hence the empty fallbacks.
int Report(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    const char* traceback = lua_tostring(L, 2);
    ReportError(LuaException(message ? message : "", traceback ? traceback : ""));
    return 0;
}

}  // namespace

void LuaLooper::OpenFrameEvents(lua_State* L) {
    LUA_STACK_CHECK(L, 0);
    int status =
        luaL_loadbuffer(L, kFrameEvents, std::char_traits<char>::length(kFrameEvents), "=FrameEvents");
    if (status == 0) {
        // `Report` is the chunk's only argument and becomes its local `report`; the one result
        // asked for is the dispatch function.
        lua_pushcfunction(L, Report);
        status = lua_pcall(L, 1, 1, 0);
    }
    // A failed load and a failed run both leave just the message on the stack, so one branch
    // serves both.
    if (status != 0) {
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw std::logic_error(message);
    }
    lua_setfield(L, LUA_REGISTRYINDEX, kDispatchKey);
}

// Null detaches the driver. Holding the shared `StateLife` keeps the `alive` flag readable after
// the state itself is closed.
void LuaLooper::SetLuaState(lua_State* L) {
    _life = L ? Life(L) : nullptr;
}

void LuaLooper::Dispatch(const char* phase, double dt) {
    // Must come before any use of `L`, which is no longer valid once the state is closed.
    if (!_life || !_life->alive) return;
    lua_State* L = _life->L;
    LUA_STACK_CHECK(L, 0);
    PushErrorHandler(L, *_life);
    lua_getfield(L, LUA_REGISTRYINDEX, kDispatchKey);
    if (!lua_isfunction(L, -1)) {
        // Removes the error handler and the value that was no function, as in a state where
        // `OpenFrameEvents` has not run.
        lua_pop(L, 2);
        return;
    }
    lua_pushstring(L, phase);
    lua_pushnumber(L, dt);
    // Stack: handler, function, phase, dt, so the handler is at -4. Handler errors are caught one
    // by one inside the Lua function; this catches what fails outside them.
    if (lua_pcall(L, 2, 0, -4) != 0) {
        // `TakeError` also pops the error handler here, so this path skips the pop below.
        ReportError(TakeError(L, *_life));
        return;
    }
    lua_pop(L, 1);
}

// The phase names must match the keys of `lists` in the chunk; for another name the dispatch
// function would take the length of nil and fail.
void LuaLooper::FixedUpdate() {
    Dispatch("FixedUpdate", Engine::Time::fixedDeltaTime());
}
void LuaLooper::Update() {
    Dispatch("Update", Engine::Time::deltaTime());
}
void LuaLooper::LateUpdate() {
    Dispatch("LateUpdate", Engine::Time::deltaTime());
}

}  // namespace Lua
