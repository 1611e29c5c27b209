// The renderer's side of the engine core's screen read-back.
#pragma once

namespace Engine::Render {

// Installs the shared screen renderer (ScreenCapture) and SDL_image's PNG encoder as the core's
// ScreenReadBack source.
void InstallScreenReadBack();

}  // namespace Engine::Render
