// SDL2_mixer opened on the dummy driver for the packer's decode check.
#include "app/pack/AudioDecodeCheck.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <limits>
#include <stdexcept>

namespace App {

AudioDecodeCheck::AudioDecodeCheck() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) != 0) return;  // a player is open: decode as it would
    // The hints hold for this opening only: packing never needs a sound device, nor SDL's signal handling.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (ok && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ok = false;
    }
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
    if (!ok)
        throw std::runtime_error(std::string("cannot open SDL2_mixer to check the audio clips: ") +
                                 SDL_GetError());
    _opened = true;
}

AudioDecodeCheck::~AudioDecodeCheck() {
    if (!_opened) return;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::optional<std::string> AudioDecodeCheck::WhyNotDecoded(std::string_view encoded) const {
    if (encoded.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return "larger than the mixer reads";
    SDL_RWops* rw = SDL_RWFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        std::string why = Mix_GetError();
        return why.empty() ? "not a sound SDL_mixer decodes" : why;
    }
    Mix_FreeChunk(chunk);
    return std::nullopt;
}

}  // namespace App
