// Where a rectangle is in its root canvas' units (y up, origin at the canvas' lower left), and screen
// points in those units: what scroll views and scroll bars measure drags and content in.
#pragma once

#include "engine/Math.h"

namespace Engine {
class Camera;
class RectTransform;
}  // namespace Engine

namespace Engine::UI {

// The rectangle in its root canvas' units; a root without a canvas is placed about the origin.
Rect CanvasRectOf(const RectTransform& rect);
// The rectangle in its own space: measured from its pivot.
Rect LocalRectOf(const RectTransform& rect);
// A screen point (pixels from the bottom left) in the units of the canvas `rect` is drawn on.
Vector2 ScreenToCanvas(const RectTransform& rect, Vector2 screenPoint);
// A screen point in the space of `rect` (from its pivot), through the real transforms: the ray through the
// point (from the camera of the rectangle's canvas, straight in for an overlay) meets the rectangle's plane
// (RectTransformUtility::ScreenPointToLocalPointInRectangle), so scaled and turned parents count. False
// when the ray misses the plane (a rectangle seen edge-on or flattened).
bool ScreenToLocal(const RectTransform& rect, Vector2 screenPoint, Vector2& localPoint);
// The same, in canvas units measured as if nothing above were scaled or turned when the ray misses.
Vector2 ScreenToLocal(const RectTransform& rect, Vector2 screenPoint);
// The camera that shows the rectangle's root canvas (null for an overlay or no canvas).
const Camera* CanvasCameraOf(const RectTransform& rect);

}  // namespace Engine::UI
