// The script face of line drawing: Helper.Line and the enumeration Helper.LineType (vantra_ui_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterLine(lua_State* L);

}  // namespace Lua::Api
