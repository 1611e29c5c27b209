// Hit-testing a canvas's graphics with the renderer's own walk and pixel edges, and the touch filters.
#include "engine/ui/GraphicRaycaster.h"

#include <cmath>

#include "engine/CachedCast.h"
#include "engine/GameObject.h"
#include "engine/RectTransformUtility.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Widgets.h"

namespace Engine::UI {
namespace {

// Where the ray through a screen point meets the plane a placed rectangle is drawn on, in world units (an
// overlay's are pixels), and how far along the ray that is; false when the ray runs along the plane.
bool MeetPlane(const ScreenPlacement& placed, Vector2 screenPoint, Vector3& world, float& distance) {
    const Ray ray = RectTransformUtility::ScreenPointToRay(placed.camera, screenPoint);
    const Vector3 origin = placed.toScreen.MultiplyPoint3x4({0, 0, 0});
    const Vector3 normal =
        Vector3::Cross(placed.toScreen.MultiplyVector({1, 0, 0}), placed.toScreen.MultiplyVector({0, 1, 0}));
    const float along = Vector3::Dot(ray.direction, normal);
    if (!(std::fabs(along) > 1e-12f)) return false;
    distance = Vector3::Dot(origin - ray.origin, normal) / along;
    if (!std::isfinite(distance)) return false;
    world = ray.GetPoint(distance);
    return true;
}

}  // namespace

bool PassesRaycastFilters(const GameObject& object, Vector2 screenPoint, const Camera* eventCamera) {
    bool ignoreParentGroups = false;
    for (const GameObject* o = &object; o; o = o->parent()) {
        for (const auto& component : o->components()) {
            auto* filter = CachedCast<const ICanvasRaycastFilter>(component.get());
            if (!filter || !component->enabled()) continue;
            if (auto* group = CachedCast<const CanvasGroup>(component.get())) {
                if (ignoreParentGroups) continue;  // a group below cut the groups above off
                if (group->ignoreParentGroups) ignoreParentGroups = true;
            }
            if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
        }
    }
    return true;
}

const Camera* GraphicRaycaster::eventCamera() const {
    const auto* canvas = gameObject().GetComponent<Canvas>();
    return canvas ? canvas->screenCamera() : nullptr;
}

void GraphicRaycaster::Raycast(const EventSystems::PointerEventData& eventData,
                               std::vector<EventSystems::RaycastResult>& results, int canvasRank) const {
    const GameObject& root = gameObject();
    if (!isActiveAndEnabled() || !IsDrawnCanvas(root)) return;
    const int sortingOrder = root.GetComponent<Canvas>()->sortingOrder;
    const CanvasPlacement canvas = PlaceCanvas(root, ScreenSize());
    const Camera* camera = eventCamera();
    int depth = 0;
    auto visit = [&](const GameObject& object, const ScreenPlacement& placed) {
        for (const auto& component : object.components()) {
            auto* graphic = CachedCast<const Graphic>(component.get());
            if (!graphic || !graphic->enabled() || graphic->cull) continue;
            int at = depth++;  // every drawn graphic takes a place in the order, hit or not
            if (!graphic->raycastTarget || !placed.Contains(eventData.position)) continue;
            if (!PassesRaycastFilters(object, eventData.position, camera)) continue;
            Vector3 world;
            float distance = 0;
            if (!MeetPlane(placed, eventData.position, world, distance)) continue;
            // A camera sees only what lies in front of it.
            if (placed.camera && distance < 0) continue;
            EventSystems::RaycastResult hit;
            hit.gameObject = const_cast<GameObject*>(&object);
            hit.module = const_cast<GraphicRaycaster*>(this);
            hit.depth = at;
            hit.sortingOrder = sortingOrder;
            hit.canvasRank = canvasRank;
            hit.screenPosition = eventData.position;
            hit.worldPosition = world;
            hit.distance = placed.camera ? distance : 0;
            results.push_back(hit);
        }
    };
    WalkOnScreen(root, PlaceCanvasOnScreen(root, canvas), visit);
}

}  // namespace Engine::UI
