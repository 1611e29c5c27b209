// Canvas scale and rectangle geometry of the interface.
#include "engine/ui/RectLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"

namespace Engine::UI {

float CanvasScaleFactor(Vector2 screen, Vector2 reference, float match) {
    // Written as a negated test so that NaN fails it too. Zero or negative sizes would break the
    // division or the logarithm below; they give a scale of 1.
    if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 1;
    match = std::isnan(match) ? 0.0f : std::clamp(match, 0.0f, 1.0f);  // no extrapolation past either ratio
    // Blending in log space makes 2x wider and 2x narrower equally far from 1.
    float logWidth = std::log2(screen.x / reference.x);
    float logHeight = std::log2(screen.y / reference.y);
    // Ratios of 2 and 0.5 have logarithms 1 and -1; a match of 0.5 blends them to 0, a scale of 1.
    // Averaging the ratios directly would give 1.25.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Rect LayoutRect(const Rect& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                Vector2 anchoredPosition, Vector2 sizeDelta) {
    float boxX = parent.x + parent.width * anchorMin.x;
    float boxY = parent.y + parent.height * anchorMin.y;
    float boxW = parent.width * (anchorMax.x - anchorMin.x);
    float boxH = parent.height * (anchorMax.y - anchorMin.y);
    // Anchors 0 to 1 in a parent 200 wide with a sizeDelta of -20 give 180; with both anchors
    // equal the box is 0 wide and sizeDelta is the whole width.
    float width = boxW + sizeDelta.x;
    float height = boxH + sizeDelta.y;
    float pivotX = boxX + boxW * pivot.x + anchoredPosition.x;
    float pivotY = boxY + boxH * pivot.y + anchoredPosition.y;
    return {pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
}

Rect LayoutRect(const Rect& parent, const RectTransform& t) {
    return LayoutRect(parent, t.anchorMin(), t.anchorMax(), t.pivot(), t.anchoredPosition(), t.sizeDelta());
}

PixelRect ToPixels(const Rect& rect, float scale, int screenHeight) {
    // Sizes come from the rounded edges: x 0.4 and width 1.2 at scale 1 give edges 0 and 2, so 2
    // pixels, where rounding the width alone would give 1.
    int left = static_cast<int>(std::lround(rect.x * scale));
    int right = static_cast<int>(std::lround((rect.x + rect.width) * scale));
    int bottom = static_cast<int>(std::lround(rect.y * scale));
    int top = static_cast<int>(std::lround((rect.y + rect.height) * scale));
    // Flips y: on a screen 100 high, edges at 10 and 30 give y 70 and height 20.
    return {left, screenHeight - top, right - left, top - bottom};
}

bool ContainsScreenPoint(const Rect& rect, float scale, Vector2 point) {
    auto edge = [scale](float v) { return static_cast<float>(std::lround(v * scale)); };
    return point.x >= edge(rect.x) && point.x < edge(rect.x + rect.width) && point.y >= edge(rect.y) &&
           point.y < edge(rect.y + rect.height);
}

}  // namespace Engine::UI
