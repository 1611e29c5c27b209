// A desktop window showing a renderer's frames, scaled to fit, and handing its input to the engine.
#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/render/PixelImage.h"
#include "engine/render/SdlLibraries.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace Engine::Render {

class UIRenderer;

class Window {
public:
    // Opens a window for frames of width x height, shrunk to fit the display; ok() is false (with the reason
    // in error()) when there is no display to open it on.
    Window(int width, int height, const std::string& title);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool ok() const { return _renderer != nullptr; }
    const std::string& error() const { return _error; }

    // Shows the frame the renderer drew last, letterboxed to the window's size.
    void Present(const UIRenderer& frame);
    // What the window shows, at the window's own size in pixels.
    PixelImage ReadShown() const;
    // Hands the window's events to the engine: closing the window asks Application::Quit(0); the back,
    // return, space and backspace keys and the mouse go to Input (positions in screen pixels, y up).
    void PollEvents();

private:
    // A window position in frame pixels (top row 0) as the engine counts the pixel: from the bottom left.
    Vector2 FramePoint(int x, int row) const;

    SdlLibraries _libraries;  // first member: outlives everything below
    bool _video = false;
    int _width;
    int _height;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
    int _textureWidth = 0;
    int _textureHeight = 0;
    std::string _error;
};

}  // namespace Engine::Render
