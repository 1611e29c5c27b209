// Quads on the screen: their pixel boxes and their drawing through SDL_RenderCopy or SDL_RenderGeometry.
#include "engine/render/Quad.h"

#include <algorithm>
#include <cmath>

namespace Engine::Render {
namespace {

constexpr float kUprightTolerance = 1e-3f;  // pixels

int Round(float v) {
    return static_cast<int>(std::lround(v));
}

}  // namespace

float Quad::Length(Vector2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

bool Quad::Finite() const {
    for (const Vector2& p : c)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e8f || std::fabs(p.y) > 1e8f)
            return false;
    return true;
}

bool Quad::Upright() const {
    return std::fabs(c[0].x - c[1].x) < kUprightTolerance && std::fabs(c[3].x - c[2].x) < kUprightTolerance &&
           std::fabs(c[0].y - c[3].y) < kUprightTolerance && std::fabs(c[1].y - c[2].y) < kUprightTolerance &&
           c[3].x >= c[0].x && c[1].y >= c[0].y;
}

SDL_Rect PixelBox(const Quad& q, int frameHeight) {
    int left = Round(q.c[0].x), right = Round(q.c[3].x);
    int bottom = Round(q.c[0].y), top = Round(q.c[1].y);
    return {left, frameHeight - top, right - left, top - bottom};
}

SDL_Rect BoundingBox(const Quad& q, int frameHeight) {
    float x0 = q.c[0].x, x1 = x0, y0 = q.c[0].y, y1 = y0;
    for (const Vector2& p : q.c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    int left = static_cast<int>(std::floor(x0)), right = static_cast<int>(std::ceil(x1));
    int bottom = static_cast<int>(std::floor(y0)), top = static_cast<int>(std::ceil(y1));
    return {left, frameHeight - top, right - left, top - bottom};
}

void QuadPainter::Fill(const Quad& quad, Color32 c) {
    if (c.a == 0 || !quad.Finite()) return;
    if (!quad.Upright()) return Triangles(quad, nullptr, {0, 0, 0, 0}, c);
    SDL_Rect r = PixelBox(quad, _frameHeight);
    if (r.w <= 0 || r.h <= 0) return;
    SDL_SetRenderDrawBlendMode(_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(_renderer, &r);
}

void QuadPainter::Picture(const Quad& quad, SDL_Texture* texture, const SDL_Rect& src, int tw, int th,
                          Color32 tint) {
    if (tint.a == 0 || !texture || tw <= 0 || th <= 0 || !quad.Finite()) return;
    if (!quad.Upright()) {
        SDL_FRect uv{static_cast<float>(src.x) / tw, static_cast<float>(src.y) / th,
                     static_cast<float>(src.w) / tw, static_cast<float>(src.h) / th};
        return Triangles(quad, texture, uv, tint);
    }
    SDL_Rect dst = PixelBox(quad, _frameHeight);
    if (dst.w <= 0 || dst.h <= 0) return;
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    SDL_RenderCopy(_renderer, texture, &src, &dst);
}

void QuadPainter::Triangles(const Quad& q, SDL_Texture* texture, const SDL_FRect& uv, Color32 c) {
    SDL_Color colour{c.r, c.g, c.b, c.a};
    // Texture rows run top down: the quad's upper corners take the source's top.
    const float u0 = uv.x, u1 = uv.x + uv.w, vTop = uv.y, vBottom = uv.y + uv.h;
    const float h = static_cast<float>(_frameHeight);
    SDL_Vertex v[4] = {
        {{q.c[0].x, h - q.c[0].y}, colour, {u0, vBottom}},
        {{q.c[1].x, h - q.c[1].y}, colour, {u0, vTop}},
        {{q.c[2].x, h - q.c[2].y}, colour, {u1, vTop}},
        {{q.c[3].x, h - q.c[3].y}, colour, {u1, vBottom}},
    };
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    SDL_RenderGeometry(_renderer, texture, v, 4, kIndices, 6);
}

}  // namespace Engine::Render
