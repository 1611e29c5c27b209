// Interface geometry as pure functions: canvas scale, a RectTransform's rectangle, canvas units to pixels.
#pragma once

#include "engine/Math.h"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

// Canvas scale of a scale-with-screen-size scaler: width and height ratios blended in log space, with
// matchWidthOrHeight 0 following the width and 1 the height.
float CanvasScaleFactor(Vector2 screenSize, Vector2 referenceResolution, float matchWidthOrHeight);

// A child's rectangle in its parent's frame (canvas units, y up, origin at the canvas' lower left): the
// anchors pick a box in the parent, sizeDelta is added to its size, and the pivot sits at the anchors'
// pivot point moved by anchoredPosition.
Rect LayoutRect(const Rect& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                Vector2 anchoredPosition, Vector2 sizeDelta);
Rect LayoutRect(const Rect& parent, const RectTransform& transform);

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// Canvas units to screen pixels (y down, origin top left). Edges are rounded one by one, so rectangles that
// touch in canvas units touch on screen too.
PixelRect ToPixels(const Rect& rect, float scale, int screenHeight);

// Whether a screen point (pixels, y up, origin bottom left, as the pointer reports it) falls on a pixel
// that ToPixels covers for the rectangle: the same rounded edges, left and bottom inside, right and top not.
bool ContainsScreenPoint(const Rect& rect, float scale, Vector2 point);

}  // namespace Engine::UI
