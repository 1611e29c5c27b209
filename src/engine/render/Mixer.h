// SDL2_mixer opened, closed and decoding, as the sound player and the packer's decode check both use it.
#pragma once

#include <SDL_mixer.h>

#include <string_view>

namespace Engine::Render {

// Starts SDL's audio and opens the mixer (44.1 kHz, 16-bit, stereo) on `driver`, or on SDL's own choice for
// null (which never picks the dummy driver by itself). The driver hint, and the one keeping SDL from
// turning SIGINT and SIGTERM into quit events nothing reads without a window, hold for this opening only.
// False when it does not open (SDL_GetError says why), with nothing left started.
bool OpenMixer(const char* driver);

// Closes what OpenMixer opened.
void CloseMixer();

// `encoded` (a sound file in memory) decoded to the open mixer's format; null when it does not decode
// (Mix_GetError says why). The caller frees it with Mix_FreeChunk.
Mix_Chunk* DecodeChunk(std::string_view encoded);

}  // namespace Engine::Render
