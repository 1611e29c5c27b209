// The desktop window: SDL video, a streaming texture of the frame, and events turned into engine input.
#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/render/UIRenderer.h"

namespace Engine::Render {
namespace {

KeyCode EngineKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // the desktop's stand-in for a device's back key
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        default:
            return KeyCode::None;
    }
}

// The engine numbers mouse buttons 0 left, 1 right, 2 middle.
int EngineButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

Window::Window(int width, int height, const std::string& title)
    : _width(std::max(width, 1)), _height(std::max(height, 1)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        _error = std::string("cannot start video: ") + SDL_GetError();
        return;
    }
    _video = true;
    // A frame larger than the display is shown smaller, keeping its shape.
    int windowWidth = _width, windowHeight = _height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        double fit = std::min({1.0, 0.9 * usable.w / _width, 0.9 * usable.h / _height});
        windowWidth = std::max(1, static_cast<int>(_width * fit));
        windowHeight = std::max(1, static_cast<int>(_height * fit));
    }
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
                               windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        _error = std::string("cannot open a window: ") + SDL_GetError();
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");  // smooth text when the frame is shown smaller
    // Where nothing is shown (no display: SDL's off-screen or dummy driver) no GPU library is loaded either:
    // nothing would be gained, and the GL stack it would load keeps memory it never frees.
    std::string driver = SDL_GetCurrentVideoDriver();
    bool invisible = driver == "offscreen" || driver == "dummy";
    if (invisible) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // No vsync: the frame loop does the pacing.
    _renderer = SDL_CreateRenderer(_window, -1, invisible ? SDL_RENDERER_SOFTWARE : 0);
    if (!_renderer) {
        _error = std::string("cannot draw in the window: ") + SDL_GetError();
        return;
    }
    // Letterboxed scaling; mouse positions come back in frame pixels.
    SDL_RenderSetLogicalSize(_renderer, _width, _height);
}

Window::~Window() {
    if (_texture) SDL_DestroyTexture(_texture);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    if (_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::Present(const UIRenderer& frame) {
    SDL_Surface* surface = frame.surface();
    if (!_renderer || !surface) return;
    if (!_texture || _textureWidth != surface->w || _textureHeight != surface->h) {
        if (_texture) SDL_DestroyTexture(_texture);
        _texture = SDL_CreateTexture(_renderer, surface->format->format, SDL_TEXTUREACCESS_STREAMING,
                                     surface->w, surface->h);
        _textureWidth = surface->w;
        _textureHeight = surface->h;
        if (!_texture) return;
    }
    SDL_UpdateTexture(_texture, nullptr, surface->pixels, surface->pitch);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    SDL_RenderCopy(_renderer, _texture, nullptr, nullptr);
    SDL_RenderPresent(_renderer);
}

PixelImage Window::ReadShown() const {
    if (!_renderer) return {};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    PixelImage image(w, h);
    // The logical size would scale the read area: read the whole output instead.
    SDL_Rect all{0, 0, w, h};
    SDL_RenderSetLogicalSize(_renderer, 0, 0);
    SDL_RenderReadPixels(_renderer, &all, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4);
    SDL_RenderSetLogicalSize(_renderer, _width, _height);
    return image;
}

Vector2 Window::FramePoint(int x, int row) const {
    // Row 0 is the top row, which is pixel row _height - 1 counted from the bottom.
    return {static_cast<float>(x), static_cast<float>(_height - 1 - row)};
}

void Window::PollEvents() {
    if (!_video) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                Application::Quit(0);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                KeyCode key = EngineKey(e.key.keysym.sym);
                if (key == KeyCode::None || e.key.repeat) break;
                if (e.type == SDL_KEYDOWN) {
                    Input::PressKey(key);
                } else {
                    Input::ReleaseKey(key);
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int button = EngineButton(e.button.button);
                if (button < 0) break;
                Vector2 at = FramePoint(e.button.x, e.button.y);
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    Input::PointerDown(button, at);
                } else {
                    Input::PointerUp(button, at);
                }
                break;
            }
            case SDL_MOUSEMOTION:
                Input::PointerMove(FramePoint(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEWHEEL: {
                // SDL counts a flipped wheel the other way; the engine counts up and right as positive.
                float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                Input::Scroll({e.wheel.x * flip, e.wheel.y * flip});
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace Engine::Render
