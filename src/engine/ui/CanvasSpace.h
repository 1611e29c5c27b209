// Where a rectangle is in its root canvas' units (y up, origin at the canvas' lower left), and screen
// points in those units: what scroll views and scroll bars measure drags and content in.
#pragma once

#include "engine/Math.h"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

// The rectangle in its root canvas' units; a root without a canvas is placed about the origin.
Rect CanvasRectOf(const RectTransform& rect);
// The rectangle in its own space: measured from its pivot.
Rect LocalRectOf(const RectTransform& rect);
// A screen point (pixels from the bottom left) in the units of the canvas `rect` is drawn on.
Vector2 ScreenToCanvas(const RectTransform& rect, Vector2 screenPoint);
// A screen point in the space of `rect` (from its pivot).
Vector2 ScreenToLocal(const RectTransform& rect, Vector2 screenPoint);

}  // namespace Engine::UI
