// The screen as the device shows it: one shared renderer that draws the current world at the screen's size.
#pragma once

#include "engine/render/PixelImage.h"
#include "engine/render/UIRenderer.h"

namespace Engine::Render {

// What a screenshot or a screen read-back asks for. Nothing is drawn until someone asks, so runs that never
// look at the screen pay nothing.
class ScreenCapture {
public:
    // The shared renderer, made on first use at Screen::width() x Screen::height() and made again when the
    // screen size has changed since.
    static UIRenderer& Renderer();
    // Draws the current world's interface now into the shared renderer (for a window to show).
    static UIRenderer& DrawFrame();
    // Draws the current world's interface now and returns the pixels of the whole screen.
    static PixelImage ReadPixels();
    // Ends the shared renderer (and, when it was the last user, SDL); the host calls it before it exits.
    static void Release();
};

}  // namespace Engine::Render
