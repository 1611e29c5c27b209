// The script face of the guidance mask: UserGuidance and its UserGuidance.SkipEvent constructor
// (vantra_ui_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterUserGuidance(lua_State* L);

}  // namespace Lua::Api
