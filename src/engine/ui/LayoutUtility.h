// The sizes the layout pass reads off an object: each of its enabled layout elements offers some, the one of
// highest priority with an opinion wins; and the current size of a rectangle.
#pragma once

#include "engine/Math.h"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

class LayoutUtility {
public:
    // axis 0 is the width, 1 the height.
    static float GetMinSize(const RectTransform& rect, int axis);
    // Never less than the minimum.
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static float GetMinWidth(const RectTransform& rect) { return GetMinSize(rect, 0); }
    static float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
    static float GetFlexibleWidth(const RectTransform& rect) { return GetFlexibleSize(rect, 0); }
    static float GetMinHeight(const RectTransform& rect) { return GetMinSize(rect, 1); }
    static float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }
    static float GetFlexibleHeight(const RectTransform& rect) { return GetFlexibleSize(rect, 1); }
};

// The size of a rectangle now, in canvas units: its parent's size through its anchors plus its sizeDelta; a
// root canvas is as large as the screen in its own units.
Vector2 RectSizeOf(const RectTransform& rect);
// Sets the size along one axis, keeping the anchors (sizeDelta takes up the difference to the anchor box).
void SetSizeWithCurrentAnchors(RectTransform& rect, int axis, float size);

// One component of a vector by axis.
inline float& AxisOf(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
inline float AxisOf(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
// Clamps as layout needs it: a minimum above the maximum wins, never undefined.
inline float ClampLayout(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
inline int ClampLayout(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
// Float to int rounded down or up, saturating at the int range; NaN gives 0.
int FloorToInt(float value);
int CeilToInt(float value);

}  // namespace Engine::UI
