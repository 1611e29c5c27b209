// The canvases the screen shows and where each of their objects sits: one walk shared by the renderer and
// the raycasters, so what the pointer hits is what is drawn there.
#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Matrix4x4.h"
#include "engine/Transform.h"
#include "engine/ui/RectLayout.h"

namespace Engine {
class Camera;
}

namespace Engine::UI {

class Canvas;

// Whether a root object is drawn as a screen-space canvas: active, with an enabled Canvas.
bool IsDrawnCanvas(const GameObject& root);
// The drawn canvases among the roots, in draw order: by sortingOrder, scene order among equals.
std::vector<const GameObject*> DrawnCanvases(const std::vector<GameObject*>& roots);
// The same into `out` (emptied first), so a caller that keeps it allocates nothing per frame.
void DrawnCanvases(const std::vector<GameObject*>& roots, std::vector<const GameObject*>& out);
// Puts drawn canvases in the order the renderer paints them: camera canvases first, by camera depth, then
// the overlays; each group keeps its sortingOrder order.
void SortAsDrawn(std::vector<const GameObject*>& canvases);
// The screen's one canvas order: the drawn canvases among the roots as the renderer paints them
// (DrawnCanvases, then SortAsDrawn) into `out`; the raycasters hit them the other way round.
void CanvasesAsDrawn(const std::vector<GameObject*>& roots, std::vector<const GameObject*>& out);

// A root canvas on a screen: its scale (from an enabled CanvasScaler, else 1) and its rectangle, as large as
// the screen, in its own (scaled) units.
struct CanvasPlacement {
    float scale = 1;
    Rect rect;
};
CanvasPlacement PlaceCanvas(const GameObject& canvasRoot, Vector2 screenSize);

// The screen size as the engine reports it (Screen::width x Screen::height).
Vector2 ScreenSize();

// Where `object` lies on the screen, in pixels from the bottom left (unrounded), as the walk below places
// it under its root canvas; false when its root carries no Canvas.
bool ScreenRectOf(const GameObject& object, Rect& screenRect);

// Calls visit(object, rect) for `object` and every active object below it, parents before children in
// sibling order (the draw order); rect is in canvas units. An object without a RectTransform takes its
// parent's rectangle.
template <class Visit>
void WalkPlaced(const GameObject& object, const Rect& rect, Visit&& visit) {
    visit(object, rect);
    for (const GameObject* child : object.children()) {
        if (!child->activeSelf()) continue;
        const RectTransform* rt = child->rectTransform();
        WalkPlaced(*child, rt ? LayoutRect(rect, *rt) : rect, visit);
    }
}

// An object's rectangle as the screen sees it: `rect` in the object's own space (from its pivot) and the
// matrix from that space to screen pixels (y up, origin bottom left), through every parent's position,
// rotation and scale (the canvas root itself is placed over the screen at the canvas scale).
struct ScreenPlacement {
    Matrix4x4 toScreen;
    Rect rect;
    // For a camera's canvas toScreen ends in world space and each corner is seen where this camera
    // projects it; null for an overlay canvas.
    const Camera* camera = nullptr;
    // The four corners on the screen, clockwise from the lower left (a rectangle transform's world
    // corners as an overlay canvas shows them).
    void Corners(Vector2 (&corners)[4]) const;
    // Whether a screen point falls on the pixels drawn for the rectangle: the rounded edges of
    // ContainsScreenPoint when it is upright (not turned or mirrored), else inside the turned quad (left
    // and bottom edges inside, right and top not). A rectangle squashed flat or not finite holds nothing.
    bool Contains(Vector2 screenPoint) const;
};
// Where a camera shows a world point on the screen; not a number when the point is level with the camera
// or behind it, so a rectangle reaching there is neither drawn nor hit (it would show mirrored).
Vector2 SeenThrough(const Camera& camera, Vector3 worldPoint);
// The placement of a root canvas over the screen.
ScreenPlacement PlaceCanvasOnScreen(const CanvasPlacement& canvas);
// The same for any drawn root: a camera's canvas is placed by its root's world matrix and seen through
// its camera, as the renderer draws it.
ScreenPlacement PlaceCanvasOnScreen(const GameObject& canvasRoot, const CanvasPlacement& canvas);
// The placement of a child in its parent's; a child without a RectTransform takes its parent's.
ScreenPlacement PlaceChild(const ScreenPlacement& parent, const Transform& child);

// As WalkPlaced, with each object's screen placement: calls visit(object, placement).
template <class Visit>
void WalkOnScreen(const GameObject& object, const ScreenPlacement& placement, Visit&& visit) {
    visit(object, placement);
    for (const GameObject* child : object.children()) {
        if (!child->activeSelf()) continue;
        WalkOnScreen(*child, PlaceChild(placement, child->transform()), visit);
    }
}

}  // namespace Engine::UI
