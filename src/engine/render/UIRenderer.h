// Draws the interface state of a world with SDL2's software renderer onto an off-screen surface.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Matrix4x4.h"
#include "engine/Ref.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Quad.h"
#include "engine/render/SdlLibraries.h"

namespace Engine {
class Asset;
class World;
class GameObject;
namespace UI {
class Graphic;
class Text;
class Slider;
class BaseMeshEffect;
}  // namespace UI
namespace Rig {
class RigGraphic;
}
class Component;
}  // namespace Engine

namespace Engine {
class Camera;
}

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

    // Clears the frame once, then draws the canvases in screen order (UI::CanvasesAsDrawn) and, inside each,
    // parents before children in sibling order. Only active objects and enabled components are drawn:
    // images as their picture tinted by their colour (or a rectangle of the colour), raw images as their
    // texture, rig graphics as their slots' pictures posed by their bones, sliders without images as a bar,
    // texts by their alignment and style; shadows and outlines under their graphic; canvas groups' alphas
    // multiply down; below a RectMask2D everything is clipped to its rectangle (its alpha falling off
    // towards the edges by the innermost mask's softness). A rectangle whose corners are not finite numbers
    // is not drawn. Each enabled camera of the scene renders in depth order (its canvases), and right after
    // it its object's components get OnPostRender, their immediate-mode lines (engine/GL.h) drawn through
    // it; overlays come last.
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
    // One object as the walk reaches it: where its rectangle lands, its rectangle's size in its own units,
    // its rectangle in its own space (from its pivot) with the matrix from that space to screen pixels
    // (through every parent's position, rotation and scale), the alpha its canvas groups give, and the clip
    // of the masks above it.
    struct Placed {
        Quad quad;
        Vector2 size;
        Rect rect;
        Matrix4x4 toScreen;  // for a camera's canvas: to world space, then through the camera
        float alpha = 1;
        bool clipped = false;
        SDL_Rect clip{0, 0, 0, 0};
        Vector2 softness;  // pixels: the innermost mask's soft edges along x and y
    };
    void Walk(const GameObject& object, const Placed& placed, float canvasScale);
    void RenderingCameras(const std::vector<GameObject*>& roots);
    void PostRenderCamerasBefore(const Camera* next);
    // Draws the graphics (and slider bars) _drawn holds from `firstDrawn` on, each under the copies of the
    // effects _effects holds from `firstEffect` on.
    void DrawComponents(const Placed& placed, size_t firstDrawn, size_t firstEffect, float canvasScale);
    // Draws a graphic at `quad` in `colour` (its shadow or outline copies pass other quads and colours).
    void DrawGraphic(const UI::Graphic& graphic, const Placed& placed, const Quad& quad, Color32 colour,
                     float canvasScale);
    // Each slot's picture at its bone, moved as `quad` is from the graphic's own (an effect's copy).
    void DrawRig(const Rig::RigGraphic& rig, const Placed& placed, const Quad& quad, Color32 colour);
    void DrawSliderBar(const UI::Slider& slider, const Placed& placed);
    void DrawText(const UI::Text& text, const Placed& placed, const Quad& quad, Color32 colour,
                  float canvasScale);
    void DrawRichText(const UI::Text& text, const Quad& quad, float pixelSize, Color32 colour);
    void DrawAsset(const Asset& asset, const Quad& quad, const SDL_Rect* part, Color32 tint);
    void SetClip(const Placed& placed);
    // The rectangle's corners on the screen: through the matrix, then the walked canvas's camera if any.
    Quad QuadOf(const Rect& rect, const Matrix4x4& toScreen) const;
    // The same for any four corners (clockwise from the lower left) of the object's own space.
    Quad QuadOf(const Vector2 (&corners)[4], const Matrix4x4& toScreen) const;

    SdlLibraries _libraries;  // first member: outlives everything below
    int _width;
    int _height;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<TextCache> _texts;
    std::unique_ptr<TextureCache> _textures;
    std::unique_ptr<QuadPainter> _painter;
    // Kept between frames so a frame allocates nothing once the screen has settled.
    std::vector<const GameObject*> _canvases;
    const Camera* _camera = nullptr;          // the camera of the canvas being walked, null for an overlay
    std::vector<Ref<const Camera>> _cameras;  // the frame's cameras by depth
    size_t _postRendered = 0;                 // how many of them have had their post-render hooks
    std::vector<Vector2> _offsets;
    std::vector<const Component*> _drawn;  // the walked objects' graphics and sliders, a stack
    std::vector<const UI::BaseMeshEffect*> _effects;
    bool _clipSet = false;
    SDL_Rect _currentClip{0, 0, 0, 0};
};

// A colour of the engine (0..1 floats) as 8-bit channels.
Color32 ToColor32(const Color& colour);

}  // namespace Engine::Render
