// The compound button's script face: ComplexButton (vantra_ui_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterComplexButton(lua_State* L);

}  // namespace Lua::Api
