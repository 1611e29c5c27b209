// Script bindings of the engine's audio source: Engine.AudioSource.
#include "engine/AudioSource.h"
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"

namespace Lua::Api {

// Publishes the engine's audio source to scripts as a component class whose members bind straight
// to the C++ methods. Clip, mute, volume and loop can be read and written; isPlaying has a getter
// alone, with Play, Pause and Stop beside it as methods.
void RegisterAudio(lua_State* L) {
    using Engine::AudioSource;
    ClassBuilder(L, "Engine.AudioSource", "Engine.Component")
        .Type<AudioSource>()
        .Property("clip", Bind<&AudioSource::clip>, Bind<&AudioSource::SetClip>)
        .Property("isPlaying", Bind<&AudioSource::isPlaying>)
        .Property("mute", Bind<&AudioSource::mute>, Bind<&AudioSource::SetMute>)
        .Property("volume", Bind<&AudioSource::volume>, Bind<&AudioSource::SetVolume>)
        .Property("loop", Bind<&AudioSource::loop>, Bind<&AudioSource::SetLoop>)
        .Method("Play", Bind<&AudioSource::Play>)
        .Method("Pause", Bind<&AudioSource::Pause>)
        .Method("Stop", Bind<&AudioSource::Stop>);
}

}  // namespace Lua::Api
