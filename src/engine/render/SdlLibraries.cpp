// Start and shutdown of SDL and SDL2_ttf, counted over their users (main thread only).
#include "engine/render/SdlLibraries.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/Debug.h"

namespace Engine::Render {
namespace {
int users = 0;  // the renderers and windows alive now
}

SdlLibraries::SdlLibraries() {
    // Off-screen drawing needs no SDL subsystem; the window starts video itself.
    if (users++ == 0) SDL_Init(0);
    _fonts = TTF_Init() == 0;  // counted by SDL2_ttf itself
    if (!_fonts) Debug::LogError(std::string("cannot start SDL2_ttf: ") + TTF_GetError());
}

SdlLibraries::~SdlLibraries() {
    if (_fonts) TTF_Quit();
    if (--users == 0) SDL_Quit();
}

}  // namespace Engine::Render
