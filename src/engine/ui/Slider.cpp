// Slider values, their rules (range, whole numbers, finite only), the fill and handle layout, and the
// pointer.
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/SceneEnums.h"

namespace Engine::UI {

using EventSystems::PointerEventData;

namespace {
// Read by Deserialize and written by Serialize, so the strings must keep matching those in saved
// scenes.
const EnumNames<Slider::Direction> kDirections = {{"LeftToRight", Slider::Direction::LeftToRight},
                                                  {"RightToLeft", Slider::Direction::RightToLeft},
                                                  {"BottomToTop", Slider::Direction::BottomToTop},
                                                  {"TopToBottom", Slider::Direction::TopToBottom}};
}

// The range and wholeNumbers have to be read before the value, because Set applies them: a value
// of 7 in a 0 to 10 range would otherwise be cut to the default maximum of 1. The last
// UpdateVisuals covers scenes with no value field, where Set isn't called.
void Slider::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    Selectable::Deserialize(f, ctx);
    ctx.ReadComponent(f, "fillRect", fillRect);
    ctx.ReadComponent(f, "handleRect", handleRect);
    ReadEnum(f, "direction", kDirections, direction);
    ctx.Read(f, "minValue", minValue);
    ctx.Read(f, "maxValue", maxValue);
    ctx.Read(f, "wholeNumbers", wholeNumbers);
    float v = _value;
    if (ctx.Read(f, "value", v)) SetValueWithoutNotify(v);
    UpdateVisuals();
}
void Slider::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    Selectable::Serialize(f, ctx);
    ctx.WriteComponent(f, "fillRect", fillRect);
    ctx.WriteComponent(f, "handleRect", handleRect);
    f["direction"] = EnumName(kDirections, direction);
    ctx.Write(f, "minValue", minValue);
    ctx.Write(f, "maxValue", maxValue);
    ctx.Write(f, "wholeNumbers", wholeNumbers);
    ctx.Write(f, "value", _value);
}

void Slider::Set(float v, bool notify) {
    if (!std::isfinite(v)) return;  // NaN or infinity would reach the layout and the drawing
    // std::clamp needs its lower bound first, so the limits are put in order; a slider with
    // minValue 10 and maxValue 0 works too. A limit that isn't finite turns clamping off.
    if (std::isfinite(minValue) && std::isfinite(maxValue))
        v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    // Compared after clamping and rounding, so pushing a slider already at its maximum further up
    // tells no one.
    bool changed = v != _value;
    _value = v;
    UpdateVisuals();  // also when unchanged: the range may have changed since
    if (changed && notify) onValueChanged.Invoke(v);
}

// With a range of 2 to 10, a value of 4 gives 2 / 8 = 0.25. The range fields are public and can
// change without Set, so the result is clamped again here. An empty range, or one too wide for a
// float, gives 0.
float Slider::normalizedValue() const {
    if (maxValue == minValue || !std::isfinite(maxValue - minValue)) return 0;
    float n = (_value - minValue) / (maxValue - minValue);
    return std::isfinite(n) ? std::clamp(n, 0.0f, 1.0f) : 0;
}

// The inverse of normalizedValue: 0.25 in a range of 2 to 10 gives 2 + 8 * 0.25 = 4. It then goes
// through SetValue, so rounding and notification apply as usual.
void Slider::SetNormalizedValue(float normalized) {
    if (!std::isfinite(normalized)) return;
    SetValue(minValue + (maxValue - minValue) * std::clamp(normalized, 0.0f, 1.0f));
}

// At a normalized value of 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed. Either
// rectangle may be unset and is then skipped.
void Slider::UpdateVisuals() {
    const int axis = horizontal() ? 0 : 1;
    const float n = normalizedValue();
    auto along = [axis](Vector2& v) -> float& { return axis == 0 ? v.x : v.y; };
    if (RectTransform* fill = fillRect.get()) {
        Vector2 min{0, 0}, max{1, 1};
        if (reversed())
            along(min) = 1 - n;
        else
            along(max) = n;
        fill->SetAnchorMin(min);
        fill->SetAnchorMax(max);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 min{0, 0}, max{1, 1};
        // Both anchors meet at one point, so along the slider the handle's length comes from its
        // sizeDelta and doesn't change with the value.
        along(min) = along(max) = reversed() ? 1 - n : n;
        handle->SetAnchorMin(min);
        handle->SetAnchorMax(max);
    }
}

bool Slider::MayDrag(const PointerEventData& eventData) const {
    return TakesPress(eventData);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    // Checked before the base class is called, so a press the slider doesn't take neither selects
    // it nor marks it as pressed.
    if (!MayDrag(eventData)) return;
    Selectable::OnPointerDown(eventData);
    // Reset on each press, so a press beside the handle doesn't use the distance left from an
    // earlier one.
    _offset = 0;
    Rect handle;
    RectTransform* h = handleRect.get();
    if (h && ScreenRectOf(h->gameObject(), handle) && handle.Contains(eventData.position)) {
        // Pressed on the handle: it keeps its distance from the pointer instead of jumping to it.
        const Vector2 p = eventData.position;
        _offset = horizontal() ? p.x - (handle.x + handle.width / 2) : p.y - (handle.y + handle.height / 2);
        return;
    }
    // A press off the handle sets the value at once, without waiting for a drag.
    UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;  // the value follows the pointer from its first movement
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    UpdateDrag(eventData);
}

// Uses the same screen rectangles as OnPointerDown, so _offset can be subtracted directly. For an
// area starting at 100 and 200 wide, a pointer at 160 with an offset of 10 gives (60 - 10) / 200 =
// 0.25, or 0.75 when reversed.
void Slider::UpdateDrag(const PointerEventData& eventData) {
    const GameObject* area = &gameObject();
    if (RectTransform* h = handleRect.get(); h && h->gameObject().parent()) area = h->gameObject().parent();
    Rect rect;
    if (!ScreenRectOf(*area, rect)) return;
    const float size = horizontal() ? rect.width : rect.height;
    if (!(size > 0)) return;  // a rectangle of no size has no place to read
    const float at = horizontal() ? eventData.position.x - rect.x : eventData.position.y - rect.y;
    const float t = std::clamp((at - _offset) / size, 0.0f, 1.0f);
    SetNormalizedValue(reversed() ? 1 - t : t);
}

}  // namespace Engine::UI
