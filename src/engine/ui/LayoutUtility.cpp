// Size queries of the layout pass.
#include "engine/ui/LayoutUtility.h"

#include <climits>
#include <cmath>

#include "engine/CachedCast.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/Widgets.h"

namespace Engine::UI {
namespace {

// The value of the winning element: highest priority with a value >= 0, largest among equals; else
// `fallback`.
template <class Property>
float LayoutProperty(const RectTransform& rect, Property property, float fallback) {
    // With priority 0 offering 50 and 80 and priority 1 offering -1, the result is 80. If the
    // priority 1 element offers 30 instead, the result is 30: priority beats size.
    float value = fallback;
    int bestPriority = INT_MIN;
    for (const auto& component : rect.gameObject().components()) {
        auto* element = CachedCast<const ILayoutElement>(component.get());
        if (!element || !component->isActiveAndEnabled()) continue;
        int priority = element->layoutPriority();
        if (priority < bestPriority) continue;
        float v = property(*element);
        // Skipped before bestPriority is raised, so an element without an opinion doesn't shut out
        // those of lower priority.
        if (!(v >= 0)) continue;  // no opinion (NaN counts as none too)
        if (priority > bestPriority) {
            value = v;
            bestPriority = priority;
        } else if (v > value) {
            value = v;
        }
    }
    return value;
}

// Converting a double outside the int range is undefined in C++, so NaN and both ends are handled
// before the cast.
int SaturatingInt(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return axis == 0 ? LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0)
                     : LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    float preferred = axis == 0 ? LayoutProperty(
                                      rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0)
                                : LayoutProperty(
                                      rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0);
    // A minimum of 100 with a preferred size of 60 gives 100, and an object that offers only a
    // minimum prefers exactly that.
    return std::fmax(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    // Without an opinion the flexible size is 0, which means no claim to leftover space.
    return axis == 0 ? LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0)
                     : LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0);
}

// Recurses up to the object without a parent and works the sizes out on the way back, so the
// result follows the current anchors of all ancestors; the cost grows with the depth.
Vector2 RectSizeOf(const RectTransform& rect) {
    const GameObject& object = rect.gameObject();
    const GameObject* parent = object.parent();
    if (!parent) {
        // A root canvas takes its size from the screen placement, not from its own anchors and
        // sizeDelta.
        if (object.GetComponent<Canvas>()) {
            Rect canvas = PlaceCanvas(object, ScreenSize()).rect;
            return {canvas.width, canvas.height};
        }
        return rect.RectSize({0, 0});
    }
    const RectTransform* parentRect = parent->rectTransform();
    // A parent without a rectangle counts as zero sized, and the climb ends there.
    return rect.RectSize(parentRect ? RectSizeOf(*parentRect) : Vector2{0, 0});
}

void SetSizeWithCurrentAnchors(RectTransform& rect, int axis, float size) {
    rect.SetSizeWithCurrentAnchors(
        axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

int FloorToInt(float value) {
    // Rounds toward negative infinity, unlike a plain cast: -0.5 gives -1 here and 0 in CeilToInt.
    return SaturatingInt(std::floor(static_cast<double>(value)));
}
int CeilToInt(float value) {
    return SaturatingInt(std::ceil(static_cast<double>(value)));
}

}  // namespace Engine::UI
