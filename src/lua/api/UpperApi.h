// Registration functions of classes above vantra_lua, each compiled into its own library (see
// src/lua/CMakeLists.txt). The library hands its function to the binding layer once, e.g. at the entry
// component's creation: Lua::Bindings::AddRegistrar("entry", Lua::Api::RegisterEntry);
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterEntry(lua_State* L);  // api/entry.cpp, in vantra_entry: AccountSwitchManager
void RegisterNet(lua_State* L);    // api/net.cpp, in vantra_net_session: GameSession, CS2LuaProtocol

}  // namespace Lua::Api
