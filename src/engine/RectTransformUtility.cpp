// Screen points onto interface rectangles: a ray through the point meets the rectangle's plane.
#include "engine/RectTransformUtility.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Transform.h"

namespace Engine {

// Only x and y are kept; the depth is dropped in both cases.
Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world) {
    if (!camera) return {world.x, world.y};
    Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
}

Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, Vector2 screen) {
    if (camera) return camera->ScreenPointToRay({screen.x, screen.y, 0});
    return {{screen.x, screen.y, -100}, Vector3::forward()};
}

// Solves for the distance at which the ray reaches the plane through the rectangle's position.
// Without a camera, an unrotated rectangle at z = 0 has along 1 and distance 100, since the ray
// starts at z = -100.
bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screen,
                                                              const Camera* camera, Vector3& world) {
    world = Vector3::zero();
    Ray ray = ScreenPointToRay(camera, screen);
    Vector3 normal = rect.rotation() * Vector3::forward();
    // A rectangle facing the other way is hit too: along and the dividend both turn negative and
    // the distance stays positive.
    float along = Vector3::Dot(ray.direction, normal);
    if (std::abs(along) < 1e-6f) return false;  // the ray runs along the plane (to float precision)
    float distance = Vector3::Dot(rect.position() - ray.origin, normal) / along;
    // Written as a negation so that a NaN distance fails as well.
    if (!(distance >= 0) || !std::isfinite(distance)) return false;
    world = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen,
                                                              const Camera* camera, Vector2& local) {
    local = Vector2::zero();
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, world)) return false;
    Matrix4x4 toWorld = rect.localToWorldMatrix();
    // A zero scale on one axis is enough to make the determinant 0, and such a matrix has no
    // inverse to bring the point back with.
    if (toWorld.determinant() == 0) return false;  // a flattened rectangle has no inside
    Vector3 p = toWorld.inverse().MultiplyPoint3x4(world);
    local = {p.x, p.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen,
                                                        const Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screen, camera, local)) return false;
    // Both the point and rect() are measured from the pivot, so they compare directly.
    return rect.rect().Contains(local);
}

}  // namespace Engine
