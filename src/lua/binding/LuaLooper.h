// The per-frame driver: a component on the script root that runs the scripts' own frame-event lists.
#pragma once

#include <memory>

#include "engine/Component.h"
#include "lua/binding/StateData.h"

namespace Lua {

// Scripts fill the lists through the table FrameEvents (opened in every started state):
//   FrameEvents.OnUpdate(fn [, self]) / OnLateUpdate / OnFixedUpdate -> handle
//   FrameEvents.Remove(handle) -> whether it was registered
// Handlers run as fn(dt) or fn(self, dt) in registration order; one that fails is logged with its
// traceback and the others still run.
class LuaLooper : public Engine::Component {
public:
    std::string TypeName() const override { return "LuaLooper"; }
    // Points the driver at a state; a disposed state makes every phase do nothing.
    void SetLuaState(lua_State* L);
    lua_State* luaState() const { return _life && _life->alive ? _life->L : nullptr; }

    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;

    // Opens the FrameEvents table in a state.
    static void OpenFrameEvents(lua_State* L);

private:
    void Dispatch(const char* phase, double dt);
    std::shared_ptr<StateLife> _life;
};

}  // namespace Lua
