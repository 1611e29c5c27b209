// SDL2_mixer opened on the dummy driver for the packer's decode check.
#include "app/pack/AudioDecodeCheck.h"

#include <SDL.h>

#include <stdexcept>

#include "engine/render/Mixer.h"

namespace App {

AudioDecodeCheck::AudioDecodeCheck() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) != 0) return;  // a player is open: decode as it would
    // Packing never needs a sound device.
    if (!Engine::Render::OpenMixer("dummy"))
        throw std::runtime_error(std::string("cannot open SDL2_mixer to check the audio clips: ") +
                                 SDL_GetError());
    _opened = true;
}

AudioDecodeCheck::~AudioDecodeCheck() {
    if (!_opened) return;
    Engine::Render::CloseMixer();
}

std::optional<std::string> AudioDecodeCheck::WhyNotDecoded(std::string_view encoded) const {
    Mix_Chunk* chunk = Engine::Render::DecodeChunk(encoded);
    if (!chunk) {
        std::string why = Mix_GetError();
        return why.empty() ? "not a sound SDL_mixer decodes" : why;
    }
    Mix_FreeChunk(chunk);
    return std::nullopt;
}

}  // namespace App
