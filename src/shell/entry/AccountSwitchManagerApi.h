// The account switch's script face: AccountSwitchManager (library vantra_entry_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterEntry(lua_State* L);

}  // namespace Lua::Api
