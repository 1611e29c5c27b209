// The mask's fields and its touch filter: the point must fall on the rectangle's pixels.
#include "engine/ui/RectMask2D.h"

#include <cmath>

#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/CanvasWalk.h"

namespace Engine::UI {

void RectMask2D::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "softness", softness);
}

void RectMask2D::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "softness", softness);
}

bool RectMask2D::IsRaycastLocationValid(Vector2 p, const Camera*) const {
    Rect r;
    if (!ScreenRectOf(gameObject(), r)) return true;  // not on a canvas: nothing is drawn, nothing to clip
    auto edge = [](float v) { return std::isfinite(v) ? static_cast<float>(std::lround(v)) : NAN; };
    // Compared as the drawing rounds the edges; a rectangle that is not finite lets nothing through.
    return p.x >= edge(r.x) && p.x < edge(r.x + r.width) && p.y >= edge(r.y) && p.y < edge(r.y + r.height);
}

}  // namespace Engine::UI
