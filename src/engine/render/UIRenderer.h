// Draws the interface state of a world with SDL2's software renderer onto an off-screen surface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/PixelImage.h"
#include "engine/render/SdlLibraries.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace Engine {
class Asset;
class World;
class GameObject;
}  // namespace Engine

namespace Engine::Render {

class TextCache;
class TextureCache;

// Headless and deterministic: the same state gives the same pixels, with or without a display.
class UIRenderer {
public:
    UIRenderer(int width, int height, std::string fontPath = DefaultFontPath());
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // False when SDL could not make the surface or the renderer (then Draw draws nothing).
    bool ok() const { return _renderer != nullptr; }
    int width() const { return _width; }
    int height() const { return _height; }

    // Clears the frame, then draws each active root object with an enabled Canvas as a screen-space canvas
    // covering the frame: canvases by sortingOrder (scene order among equals), then parents before children
    // in sibling order. Only active objects and enabled components are drawn: images as their colour, raw
    // images as their texture tinted by their colour, sliders without images as a bar, texts.
    void Draw(const World& world);
    void Draw(const std::vector<GameObject*>& roots);

    // The frame's pixels as RGBA rows, top row first.
    PixelImage ReadPixels() const;
    // The frame itself, for presenting in a window.
    SDL_Surface* surface() const { return _surface; }
    const TextCache& texts() const { return *_texts; }
    const TextureCache& textures() const { return *_textures; }

    // The interface font (WQY Micro Hei, which carries the Chinese glyphs of the shell's texts).
    static std::string DefaultFontPath();

    static constexpr Color32 ClearColor{0, 0, 0, 255};
    // A slider without images of its own is drawn as a bar in these colours.
    static constexpr Color32 BarBackground{64, 66, 74, 255};
    static constexpr Color32 BarFill{46, 160, 240, 255};

private:
    void DrawComponents(const GameObject& object, const Rect& rect, float scale);
    void FillRect(const Rect& rect, float scale, Color32 colour);
    void DrawTexture(const Rect& rect, float scale, const Asset& texture, Color32 tint);

    SdlLibraries _libraries;  // first member: outlives everything below
    int _width;
    int _height;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<TextCache> _texts;
    std::unique_ptr<TextureCache> _textures;
};

// A colour of the engine (0..1 floats) as 8-bit channels.
Color32 ToColor32(const Color& colour);

}  // namespace Engine::Render
