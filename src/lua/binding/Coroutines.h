// Lua coroutines that wait on engine events, run as engine tasks on a host component.
#pragma once

struct lua_State;
namespace Engine {
class Component;
}

namespace Lua {

// Defines six globals in the state, with `host` running the waits (the tasks end with it):
//   StartCoroutine(fn, ...) -> co     runs fn(...) as a coroutine at once, up to its first wait
//   StopCoroutine(co)                 ends it before its next step
//   WaitForSeconds(s)                 inside such a coroutine: resume after s seconds of game time
//   WaitForFixedUpdate()              resume at the next fixed step
//   WaitForEndOfFrame()               resume at the end of this frame
//   WaitForNextFrame()                resume in the next frame (a plain coroutine.yield() does the same)
// An error inside the coroutine is logged with its traceback and ends it.
void RegisterCoroutines(lua_State* L, Engine::Component& host);

}  // namespace Lua
