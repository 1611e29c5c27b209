// The binding layer's own base types, opened in every started state: print, IsNull, the value types.
#pragma once

struct lua_State;

namespace Lua {

void OpenBaseTypes(lua_State* L);

}  // namespace Lua
