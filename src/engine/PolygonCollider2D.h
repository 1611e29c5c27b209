// A 2D polygon collider: a closed outline in its object's plane, and whether a world point lies inside it.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

// The outline is `points` (each moved by `offset`) in the object's local space, closed from the last point
// back to the first. It is carried to world space by the object's transform (position, rotation, scale and
// its parents) and seen along the world z axis: only x and y count, as 2D colliders do.
//
// Inside is decided by the even-odd rule (a self-crossing outline has holes where it overlaps itself), and a
// point on an edge or a vertex is inside, so two colliders sharing an edge both claim it. An outline of
// fewer than three points holds nothing.
class PolygonCollider2D : public Component {
public:
    std::string TypeName() const override { return "PolygonCollider2D"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "PolygonCollider2D" || typeName == "Collider2D" || Component::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;

    Vector2 offset;
    std::vector<Vector2> points;

    // Whether the world point (its x and y) lies in the outline; false while the collider is disabled or
    // its object inactive, as a collider out of play touches nothing.
    bool OverlapPoint(Vector2 worldPoint) const;
    // The outline in world x and y, in order.
    std::vector<Vector2> WorldPoints() const;
};

// The polygon test itself: even-odd, edges and vertices inside, fewer than three points hold nothing.
bool PolygonContainsPoint(const std::vector<Vector2>& polygon, Vector2 point);

}  // namespace Engine
