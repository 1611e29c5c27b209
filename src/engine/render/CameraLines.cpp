// Line segments through a camera: cut to its depth range, projected, cut to the frame, drawn.
#include "engine/render/CameraLines.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/render/UIRenderer.h"

namespace Engine::Render {
namespace {

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Cuts the segment p0 + t (p1 - p0), t in [t0, t1], to where `value(t) = v0 + t (v1 - v0)` lies in
// [lo, hi]; false when no part does.
bool CutTo(float v0, float v1, float lo, float hi, float& t0, float& t1) {
    const float dv = v1 - v0;
    if (dv == 0) return v0 >= lo && v0 <= hi;
    float a = (lo - v0) / dv, b = (hi - v0) / dv;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
}

Vector3 Along(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}

}  // namespace

void CameraLines::DrawLines(std::span<const GL::LineVertex> vertices) {
    if (!_renderer) return;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    for (size_t i = 0; i + 1 < vertices.size(); i += 2)
        DrawSegment(vertices[i].position, vertices[i + 1].position, vertices[i].color);
}

void CameraLines::DrawSegment(Vector3 a, Vector3 b, const Color& colour) {
    if (!Finite(a) || !Finite(b)) return;
    const Color32 c = ToColor32(colour);
    if (c.a == 0) return;
    // Distance in front of the camera is affine along the segment, so the planes cut it at one t each.
    const Vector3 va = _camera.WorldToViewportPoint(a), vb = _camera.WorldToViewportPoint(b);
    float t0 = 0, t1 = 1;
    if (!CutTo(va.z, vb.z, _camera.nearClipPlane, _camera.farClipPlane, t0, t1)) return;
    const Vector3 sa = _camera.WorldToScreenPoint(Along(a, b, t0));
    const Vector3 sb = _camera.WorldToScreenPoint(Along(a, b, t1));
    if (!Finite(sa) || !Finite(sb)) return;
    // Cut to the frame (a pixel of margin) before turning to whole pixels, so far ends stay small numbers.
    float u0 = 0, u1 = 1;
    const float w = static_cast<float>(_width), h = static_cast<float>(_height);
    if (!CutTo(sa.x, sb.x, -1, w + 1, u0, u1) || !CutTo(sa.y, sb.y, -1, h + 1, u0, u1)) return;
    auto pixel = [&](float u, int& x, int& y) {
        const float px = sa.x + (sb.x - sa.x) * u, py = sa.y + (sb.y - sa.y) * u;
        x = static_cast<int>(std::floor(px));
        y = static_cast<int>(std::floor(h - py));  // screen points count up from the bottom, rows down
    };
    int x0, y0, x1, y1;
    pixel(u0, x0, y0);
    pixel(u1, x1, y1);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderDrawLine(_renderer, x0, y0, x1, y1);
}

}  // namespace Engine::Render
