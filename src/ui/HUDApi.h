// The floating HUD widgets' script face: HUDImage and HUDText (library vantra_ui_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterHUD(lua_State* L);

}  // namespace Lua::Api
