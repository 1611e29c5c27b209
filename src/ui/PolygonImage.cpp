// The polygon image's hit test.
#include "ui/PolygonImage.h"

#include "engine/GameObject.h"
#include "engine/RectTransformUtility.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"

// Narrows the pointer hits of an image to the shape of a 2D collider on the same object. The hit
// test turns the screen point into a world point on the plane of the rectangle and asks the
// collider about it. The collider is looked up in Awake and, if that found none, again by the
// getter.
void PolygonImage::Awake() {
    _polygonCollider = gameObject().GetComponent<Engine::PolygonCollider2D>();
}

// The member is mutable so that this const getter can fill it; while no collider is found, each
// call searches again.
Engine::PolygonCollider2D* PolygonImage::polygonCollider() const {
    // A scene may list the collider after the image, or code may add it later.
    if (!_polygonCollider) _polygonCollider = gameObject().GetComponent<Engine::PolygonCollider2D>();
    return _polygonCollider.get();
}

bool PolygonImage::IsRaycastLocationValid(Engine::Vector2 screenPoint,
                                          const Engine::Camera* eventCamera) const {
    const Engine::PolygonCollider2D* collider = polygonCollider();
    const Engine::RectTransform* rect = gameObject().rectTransform();
    if (!collider || !rect) return true;
    Engine::Vector3 world;
    if (!Engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(*rect, screenPoint, eventCamera,
                                                                          world))
        return false;
    // The world z is dropped, so a tilted image is tested by where the point falls in x and y.
    return collider->OverlapPoint({world.x, world.y});
}

void PolygonImage::Deserialize(const nlohmann::json& f, Engine::SceneLoadContext& ctx) {
    Image::Deserialize(f, ctx);
    ctx.ReadComponent(f, "root", root);
}

void PolygonImage::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    Image::Serialize(f, ctx);
    ctx.WriteComponent(f, "root", root);
}
