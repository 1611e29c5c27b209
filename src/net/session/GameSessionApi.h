// The game session's script face: GameSession and CS2LuaProtocol (library vantra_net_session_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterNet(lua_State* L);

}  // namespace Lua::Api
