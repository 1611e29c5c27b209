// Screen points and interface rectangles: projections through a camera, or none for an overlay canvas.
#pragma once

#include "engine/Math.h"

namespace Engine {

class Camera;
class RectTransform;

// A null camera stands for an overlay canvas: world units are screen pixels (from the lower left) and
// the view looks along +z.
class RectTransformUtility {
public:
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint);
    // Through the screen point: from the camera's near plane, or from z = -100 along +z without a camera.
    static Ray ScreenPointToRay(const Camera* camera, Vector2 screenPoint);
    // Where the ray through the screen point meets the rectangle's plane; false (and the zero vector)
    // when it runs along the plane or meets it behind its start.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector3& worldPoint);
    // The same point in the rectangle's own space (from its pivot).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector2& localPoint);
    // Whether the screen point falls on the rectangle (left and bottom edges inside, right and top not).
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                             const Camera* camera = nullptr);
};

}  // namespace Engine
