// The script face of the carousel and the paged list: Engine.UI.CircleList and Engine.UI.RegularScrollRect
// (vantra_ui_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterCircleList(lua_State* L);
void RegisterRegularScrollRect(lua_State* L);

}  // namespace Lua::Api
