// Counted use of the SDL libraries: the first user starts them, the last one shuts them down again.
#pragma once

namespace Engine::Render {

// Every renderer and window holds one. When the last goes, TTF_Quit and SDL_Quit run, so a process that
// draws leaves nothing of SDL allocated at exit.
class SdlLibraries {
public:
    SdlLibraries();
    ~SdlLibraries();
    SdlLibraries(const SdlLibraries&) = delete;
    SdlLibraries& operator=(const SdlLibraries&) = delete;

    // SDL2_ttf started (text can be drawn).
    bool fontsReady() const { return _fonts; }

private:
    bool _fonts = false;
};

}  // namespace Engine::Render
