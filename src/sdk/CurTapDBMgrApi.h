// The analytics facade's script face: CurTapDBMgr (library vantra_sdk_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterCurTapDBMgr(lua_State* L);

}  // namespace Lua::Api
