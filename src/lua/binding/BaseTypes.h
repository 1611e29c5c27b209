// The binding layer's own base types, opened in every started state: print, vectors, colours, IsNull.
#pragma once

struct lua_State;

namespace Lua {

void OpenBaseTypes(lua_State* L);

}  // namespace Lua
