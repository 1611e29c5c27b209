// The chat store's script face: SaveChat (library vantra_services_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterSaveChat(lua_State* L);

}  // namespace Lua::Api
