// Canvas units of rectangles and screen points.
#include "engine/ui/CanvasSpace.h"

#include "engine/GameObject.h"
#include "engine/RectTransformUtility.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Widgets.h"

namespace Engine::UI {

// Converts between screen points, canvas units and a rectangle's own space. CanvasRectOf climbs
// the parents by recursion and lays out each rectangle inside its parent's on the way back. The
// climb ends at a root, where a Canvas gives the screen-sized rectangle, or below a parent without
// a rectangle transform, where an empty rectangle at the origin is used. The screen conversions
// look up the topmost object for the canvas scale or camera.
Rect CanvasRectOf(const RectTransform& rect) {
    const GameObject& object = rect.gameObject();
    const GameObject* parent = object.parent();
    if (parent)
        if (const RectTransform* parentRect = parent->rectTransform())
            return LayoutRect(CanvasRectOf(*parentRect), rect);
    if (!parent && object.GetComponent<Canvas>()) return PlaceCanvas(object, ScreenSize()).rect;
    return LayoutRect({0, 0, 0, 0}, rect);
}

Rect LocalRectOf(const RectTransform& rect) {
    Rect r = CanvasRectOf(rect);
    // A 200 by 100 rectangle with pivot (0.5, 0) gives x -100 and y 0, so the pivot is the origin.
    return {-r.width * rect.pivot().x, -r.height * rect.pivot().y, r.width, r.height};
}

Vector2 ScreenToCanvas(const RectTransform& rect, Vector2 screenPoint) {
    const GameObject* root = &rect.gameObject();
    while (root->parent()) root = root->parent();
    float scale = root->GetComponent<Canvas>() ? PlaceCanvas(*root, ScreenSize()).scale : 1;
    // Negating the test catches a scale that is not a number as well as zero and below. At scale 2
    // the pixel (300, 100) becomes (150, 50).
    if (!(scale > 0)) scale = 1;
    return {screenPoint.x / scale, screenPoint.y / scale};
}

const Camera* CanvasCameraOf(const RectTransform& rect) {
    const GameObject* root = &rect.gameObject();
    while (root->parent()) root = root->parent();
    const Canvas* canvas = root->GetComponent<Canvas>();
    return canvas ? canvas->screenCamera() : nullptr;
}

bool ScreenToLocal(const RectTransform& rect, Vector2 screenPoint, Vector2& localPoint) {
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screenPoint, CanvasCameraOf(rect),
                                                                    localPoint);
}

Vector2 ScreenToLocal(const RectTransform& rect, Vector2 screenPoint) {
    Vector2 local;
    if (ScreenToLocal(rect, screenPoint, local)) return local;
    Rect r = CanvasRectOf(rect);
    Vector2 p = ScreenToCanvas(rect, screenPoint);
    // Subtracts the pivot's place on the canvas: with x 100, width 200 and pivot 0.5 the pivot is
    // at 200, so a point at 250 gives 50.
    return {p.x - (r.x + r.width * rect.pivot().x), p.y - (r.y + r.height * rect.pivot().y)};
}

}  // namespace Engine::UI
