// Quads on the screen: their pixel boxes and their drawing through SDL_RenderCopy or SDL_RenderGeometry.
#include "engine/render/Quad.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine::Render {
namespace {

constexpr float kUprightTolerance = 1e-3f;  // pixels

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int Round(float v) {
    return static_cast<int>(std::lround(v));
}

}  // namespace

float Quad::Length(Vector2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Also refuses coordinates beyond 1e8, so that they and their differences fit an int. Fill and
// Picture ask this before any corner is rounded to pixels.
bool Quad::Finite() const {
    for (const Vector2& p : c)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e8f || std::fabs(p.y) > 1e8f)
            return false;
    return true;
}

// Corners run bottom left, top left, top right, bottom right, with y upwards. A mirrored quad is
// not upright: it goes to the triangles, which keep the flip. A quad of no size passes, and its
// empty pixel box is skipped later.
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

// Rounds outwards, so the box holds any quad whole, tilted or mirrored: x from 1.2 to 4.1 gives
// left 1 and width 4.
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

// The share of alpha left at a point, in pixels with y downwards. Each axis rises from 0 at the
// box's edge to 1 at its softness inside, and the two are multiplied: with softness 20, a point 5
// pixels in from one edge keeps 0.25, and 5 in from both edges of a corner keeps 0.0625.
float SoftEdges::At(float px, float py) const {
    auto ramp = [](float p, float lo, float hi, float soft) {
        // An axis without softness gives 1 even outside the box, and the division below is not
        // reached.
        if (!(soft > 0)) return 1.0f;
        return std::clamp(std::min(p - lo, hi - p) / soft, 0.0f, 1.0f);
    };
    return ramp(px, static_cast<float>(box.x), static_cast<float>(box.x + box.w), x) *
           ramp(py, static_cast<float>(box.y), static_cast<float>(box.y + box.h), y);
}

void QuadPainter::Fill(const Quad& quad, Color32 c) {
    if (c.a == 0 || !quad.Finite()) return;
    // Asked before the upright test, because SoftTriangles handles both upright and tilted quads.
    if (_soft.active()) return SoftTriangles(quad, nullptr, {0, 0, 0, 0}, c);
    if (!quad.Upright()) return Triangles(quad, nullptr, {0, 0, 0, 0}, c);
    SDL_Rect r = PixelBox(quad, _frameHeight);
    // A thin quad can round to nothing: x from 3.6 to 4.4 has both edges at 4.
    if (r.w <= 0 || r.h <= 0) return;
    SDL_SetRenderDrawBlendMode(_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(_renderer, &r);
}

void QuadPainter::Picture(const Quad& quad, SDL_Texture* texture, const SDL_Rect& src, int tw, int th,
                          Color32 tint) {
    if (tint.a == 0 || !texture || tw <= 0 || th <= 0 || !quad.Finite()) return;
    if (!quad.Upright() || _soft.active()) {
        // Triangles take the source as fractions of the texture: x 16 and width 32 of a texture 64
        // wide become 0.25 and 0.5. SDL_RenderCopy below takes `src` in texels as it is.
        SDL_FRect uv{static_cast<float>(src.x) / tw, static_cast<float>(src.y) / th,
                     static_cast<float>(src.w) / tw, static_cast<float>(src.h) / th};
        if (_soft.active()) return SoftTriangles(quad, texture, uv, tint);
        return Triangles(quad, texture, uv, tint);
    }
    SDL_Rect dst = PixelBox(quad, _frameHeight);
    if (dst.w <= 0 || dst.h <= 0) return;
    // The modulation stays on the texture after the call, so each way of drawing sets it anew.
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    SDL_RenderCopy(_renderer, texture, &src, &dst);
}

// Draws the quad as two triangles, with the tint in the vertex colours and y turned to run
// downwards.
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
    // Both triangles share the diagonal from corner 0 to corner 2.
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    if (texture) {
        // The tint is in the vertices, so the modulation Picture may have left on the texture goes
        // back to neutral.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    } else {
        // Untextured geometry takes the renderer's draw blend mode, which an opaque fill leaves at none.
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(_renderer, texture, v, 4, kIndices, 6);
}

// Alpha is blended evenly between a triangle's vertices, so one big triangle could not follow the
// fade. The quad is cut along the lines where the fade bends, each vertex gets its alpha from
// SoftEdges::At, and all the pieces are drawn in one call.
void QuadPainter::SoftTriangles(const Quad& q, SDL_Texture* texture, const SDL_FRect& uv, Color32 c) {
    struct Corner {
        float x, y, u, v;  // pixels (y down) and texture coordinates
    };
    const float h = static_cast<float>(_frameHeight);
    Corner corners[4];
    const float u0 = uv.x, u1 = uv.x + uv.w, vTop = uv.y, vBottom = uv.y + uv.h;
    if (q.Upright()) {
        // The same pixels as the hard-edged drawing.
        const SDL_Rect r = PixelBox(q, _frameHeight);
        if (r.w <= 0 || r.h <= 0) return;
        const float x0 = static_cast<float>(r.x), x1 = static_cast<float>(r.x + r.w);
        const float y0 = static_cast<float>(r.y), y1 = static_cast<float>(r.y + r.h);
        corners[0] = {x0, y1, u0, vBottom};
        corners[1] = {x0, y0, u0, vTop};
        corners[2] = {x1, y0, u1, vTop};
        corners[3] = {x1, y1, u1, vBottom};
    } else {
        corners[0] = {q.c[0].x, h - q.c[0].y, u0, vBottom};
        corners[1] = {q.c[1].x, h - q.c[1].y, u0, vTop};
        corners[2] = {q.c[2].x, h - q.c[2].y, u1, vTop};
        corners[3] = {q.c[3].x, h - q.c[3].y, u1, vBottom};
    }
    using Piece = std::vector<Corner>;
    // Triangles are convex and a straight cut keeps them so, which the fans further down rely on.
    std::vector<Piece> pieces = {{corners[0], corners[1], corners[2]}, {corners[0], corners[2], corners[3]}};
    // Cuts every piece along x = at (or y = at), keeping both sides.
    auto cut = [&pieces](bool alongX, float at) {
        std::vector<Piece> out;
        for (const Piece& piece : pieces) {
            Piece below, above;
            for (size_t i = 0; i < piece.size(); ++i) {
                const Corner& a = piece[i];
                const Corner& b = piece[(i + 1) % piece.size()];
                const float da = (alongX ? a.x : a.y) - at, db = (alongX ? b.x : b.y) - at;
                (da < 0 ? below : above).push_back(a);
                // The edge crosses the line; a corner exactly on it counts as above. The signs
                // differ here, so da - db is never zero.
                if ((da < 0) != (db < 0)) {
                    // From x 2 to x 10 cut at 4, da is -2 and db is 6, so t is 0.25 and the new
                    // corner lands on 4, its texture coordinates a quarter of the way too.
                    const float t = da / (da - db);
                    const Corner m{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t,
                                   a.v + (b.v - a.v) * t};
                    // Both sides get the same corner, so no seam opens between them.
                    below.push_back(m);
                    above.push_back(m);
                }
            }
            // A piece wholly on one side leaves the other empty, and that one is dropped.
            if (below.size() >= 3) out.push_back(std::move(below));
            if (above.size() >= 3) out.push_back(std::move(above));
        }
        pieces = std::move(out);
    };
    // Where the alpha's slope changes: the box's edges, the ends of the ramps and the middle (ramps wider
    // than half the box meet there); and steps along each ramp, since near a corner the alpha is the
    // product of both ramps, which triangles follow only piecewise.
    constexpr int kSteps = 4;
    auto cutRamps = [&cut](bool alongX, float lo, float hi, float soft) {
        // This axis keeps its alpha at 1, so there is no bend to cut along.
        if (!(soft > 0)) return;
        cut(alongX, lo);
        cut(alongX, hi);
        cut(alongX, (lo + hi) / 2);
        for (int step = 1; step <= kSteps; ++step) {
            const float in = soft * static_cast<float>(step) / kSteps;
            // Steps stop at the middle, where the opposite ramp takes over. From 0 to 100 with
            // softness 20 the cuts are 5, 10, 15, 20 and 95, 90, 85, 80; with softness 80 only 20,
            // 40 and 80, 60 remain.
            if (lo + in < (lo + hi) / 2) cut(alongX, lo + in);
            if (hi - in > (lo + hi) / 2) cut(alongX, hi - in);
        }
    };
    cutRamps(true, static_cast<float>(_soft.box.x), static_cast<float>(_soft.box.x + _soft.box.w), _soft.x);
    // Works on the pieces the x cuts left, so the two passes together make a grid.
    cutRamps(false, static_cast<float>(_soft.box.y), static_cast<float>(_soft.box.y + _soft.box.h), _soft.y);

    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    auto vertex = [&](const Corner& k) {
        // Corners and box are both in pixels with y downwards, so they compare directly. A colour
        // alpha of 200 where the fade is 0.25 gives 50.
        const float alpha = std::clamp(_soft.At(k.x, k.y) * c.a, 0.0f, 255.0f);
        vertices.push_back({{k.x, k.y}, {c.r, c.g, c.b, static_cast<Uint8>(std::lround(alpha))}, {k.u, k.v}});
    };
    for (const Piece& piece : pieces) {
        // A fan around the piece's centre: closer to the corner product, and never two triangles making
        // an upright rectangle, which SDL would copy through a source rectangle rounded to whole texels.
        Corner centre{0, 0, 0, 0};
        for (const Corner& k : piece) {
            centre.x += k.x, centre.y += k.y, centre.u += k.u, centre.v += k.v;
        }
        const float n = static_cast<float>(piece.size());
        centre = {centre.x / n, centre.y / n, centre.u / n, centre.v / n};
        // Taken before the centre is added: the centre is `first`, and the piece's corners follow
        // from first + 1.
        const int first = static_cast<int>(vertices.size());
        vertex(centre);
        for (const Corner& k : piece) vertex(k);
        const int count = static_cast<int>(piece.size());
        for (int i = 0; i < count; ++i) {
            indices.push_back(first);
            indices.push_back(first + 1 + i);
            // The remainder closes the fan: for a piece of three corners the last triangle is
            // first, first + 3, first + 1.
            indices.push_back(first + 1 + (i + 1) % count);
        }
    }
    if (indices.empty()) return;
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(_renderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

}  // namespace Engine::Render
