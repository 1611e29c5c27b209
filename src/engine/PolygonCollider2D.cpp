// The polygon collider's fields and its point test.
#include "engine/PolygonCollider2D.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"

namespace Engine {

namespace {

// Exactly on the segment a-b (collinear and within its box): computed in double, so a point that lies on
// an edge in float coordinates is found there.
bool OnSegment(Vector2 a, Vector2 b, Vector2 p) {
    const double cross =
        (double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x);
    if (cross != 0) return false;
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

}  // namespace

bool PolygonContainsPoint(const std::vector<Vector2>& polygon, Vector2 p) {
    const size_t n = polygon.size();
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vector2 a = polygon[j], b = polygon[i];
        if (OnSegment(a, b, p)) return true;
        // A crossing of the horizontal half line to the right of p; the half-open test on y counts a vertex
        // on that line once for the two edges that meet there.
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (double(p.y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

std::vector<Vector2> PolygonCollider2D::WorldPoints() const {
    std::vector<Vector2> world;
    world.reserve(points.size());
    const Matrix4x4 toWorld = transform().localToWorldMatrix();
    for (Vector2 p : points) {
        const Vector3 w = toWorld.MultiplyPoint3x4({p.x + offset.x, p.y + offset.y, 0});
        world.push_back({w.x, w.y});
    }
    return world;
}

bool PolygonCollider2D::OverlapPoint(Vector2 worldPoint) const {
    if (!isActiveAndEnabled()) return false;
    return PolygonContainsPoint(WorldPoints(), worldPoint);
}

void PolygonCollider2D::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "offset", offset);
    if (auto it = f.find("points"); it != f.end() && it->is_array()) {
        points.clear();
        for (const nlohmann::json& p : *it)
            if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
                points.push_back({p[0].get<float>(), p[1].get<float>()});
    }
}

void PolygonCollider2D::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "offset", offset);
    nlohmann::json list = nlohmann::json::array();
    for (Vector2 p : points) list.push_back({p.x, p.y});
    f["points"] = std::move(list);
}

}  // namespace Engine
