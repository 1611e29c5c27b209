// The script face of the follow-target marker: UIFollowTarget and its UIFollowTarget.OnVisibilityChange
// callback type (vantra_ui_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterFollowTarget(lua_State* L);

}  // namespace Lua::Api
