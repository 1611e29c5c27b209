// The audio component's script face: AudioMgr and SoundButtonExtension (library vantra_services_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterAudioMgr(lua_State* L);

}  // namespace Lua::Api
