// The script face of the list entry and the notification dot: ScrollRectItem and RedDot (vantra_ui_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterListItems(lua_State* L);

}  // namespace Lua::Api
