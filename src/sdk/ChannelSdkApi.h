// The channel SDK bridges' script face: Xiao7Controller and IosSDKController (library vantra_sdk_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterChannelSdk(lua_State* L);

}  // namespace Lua::Api
