// A rectangle as it lands on the screen (four corners in pixels, y up) and the drawing of pictures and
// colours into it with SDL's renderer: edge-rounded rectangles when it is upright, two triangles otherwise.
#pragma once

#include <SDL.h>

#include "engine/Math.h"
#include "engine/render/PixelImage.h"

namespace Engine::Render {

// Corners clockwise from the lower left (as a rectangle transform's world corners), in screen pixels with
// y up from the bottom of the frame.
struct Quad {
    Vector2 c[4];

    // The point at fractions (u, v) of the way across (u from the left edge, v from the bottom edge).
    Vector2 At(float u, float v) const {
        Vector2 bottom = Lerp(c[0], c[3], u);
        Vector2 top = Lerp(c[1], c[2], u);
        return Lerp(bottom, top, v);
    }
    // The part between fractions u0..u1 and v0..v1.
    Quad Part(float u0, float v0, float u1, float v1) const {
        return {{At(u0, v0), At(u0, v1), At(u1, v1), At(u1, v0)}};
    }
    Quad Moved(Vector2 d) const { return {{c[0] + d, c[1] + d, c[2] + d, c[3] + d}}; }
    bool Finite() const;
    // Not turned, mirrored or sheared: the left edge is vertical, the bottom horizontal, size positive.
    bool Upright() const;
    float Width() const { return Length(c[3] - c[0]); }
    float Height() const { return Length(c[1] - c[0]); }

private:
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static float Length(Vector2 v);
};

// The pixels an upright quad covers (y down from the top of a frame `frameHeight` tall): each edge rounded
// on its own, so quads that touch on screen share an edge and the pointer hits exactly these pixels.
SDL_Rect PixelBox(const Quad& quad, int frameHeight);
// The pixel box around any quad (its corners' bounds, rounded outwards).
SDL_Rect BoundingBox(const Quad& quad, int frameHeight);

// Alpha that falls off towards the edges of a box (pixels, y down from the top): none at the edge, full
// `x` pixels in from the left and right edges and `y` in from the top and bottom (0: a hard edge); the two
// multiply near a corner. What a soft RectMask2D does to everything below it.
struct SoftEdges {
    SDL_Rect box{0, 0, 0, 0};
    float x = 0, y = 0;
    bool active() const { return x > 0 || y > 0; }
    // The factor at a point (pixels, y down).
    float At(float px, float py) const;
};

class QuadPainter {
public:
    QuadPainter(SDL_Renderer* renderer, int frameHeight) : _renderer(renderer), _frameHeight(frameHeight) {}

    // Edges whose alpha falls off for what is painted from now on (an inactive value for none).
    void SetSoftEdges(const SoftEdges& edges) { _soft = edges; }
    const SoftEdges& softEdges() const { return _soft; }

    // Fills the quad with a colour (blended by its alpha).
    void Fill(const Quad& quad, Color32 colour);
    // Draws the `src` part (texture pixels) of a texture over the quad, its colours multiplied by `tint`.
    void Picture(const Quad& quad, SDL_Texture* texture, const SDL_Rect& src, int textureWidth,
                 int textureHeight, Color32 tint);

private:
    void Triangles(const Quad& quad, SDL_Texture* texture, const SDL_FRect& uv, Color32 colour);
    // The quad cut along the soft edges' ramps (so the alpha is linear inside each piece) and drawn with
    // the alpha of each corner of each piece; an upright quad keeps its rounded pixel box.
    void SoftTriangles(const Quad& quad, SDL_Texture* texture, const SDL_FRect& uv, Color32 colour);

    SDL_Renderer* _renderer;
    int _frameHeight;
    SoftEdges _soft;
};

}  // namespace Engine::Render
