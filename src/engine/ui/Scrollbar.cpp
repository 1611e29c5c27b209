// Scrollbar: value, size and steps, the handle's anchors, and dragging.
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/CanvasSpace.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/SceneEnums.h"

namespace Engine::UI {

namespace {
using Direction = Scrollbar::Direction;
// Loading and saving both go through this table, so a changed string no longer matches scenes
// already saved with the old one.
const EnumNames<Direction> kDirectionNames = {{"LeftToRight", Direction::LeftToRight},
                                              {"RightToLeft", Direction::RightToLeft},
                                              {"BottomToTop", Direction::BottomToTop},
                                              {"TopToBottom", Direction::TopToBottom}};
}  // namespace

// Direction is stored straight into its field and fields may be absent, so the closing
// UpdateVisuals lays the handle out once from whatever was loaded. No listener is told during a
// load.
void Scrollbar::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    Selectable::Deserialize(f, ctx);
    ctx.ReadComponent(f, "handleRect", _handleRect);
    ReadEnum(f, "direction", kDirectionNames, _direction);
    float size = _size;
    if (ctx.Read(f, "size", size)) SetSize(size);
    int steps = _numberOfSteps;
    if (ctx.Read(f, "numberOfSteps", steps)) _numberOfSteps = std::max(0, steps);
    float v = _value;
    if (ctx.Read(f, "value", v)) SetValueWithoutNotify(v);
    UpdateVisuals();
}

void Scrollbar::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    Selectable::Serialize(f, ctx);
    ctx.WriteComponent(f, "handleRect", _handleRect);
    f["direction"] = EnumName(kDirectionNames, _direction);
    ctx.Write(f, "size", _size);
    ctx.Write(f, "numberOfSteps", _numberOfSteps);
    ctx.Write(f, "value", _value);
}

// Rounds on reading and leaves _value as it was set. With 5 steps there are 4 gaps, so 0.3 becomes
// round(1.2) / 4 = 0.25. A single step would divide by zero, hence the test for more than one.
float Scrollbar::value() const {
    float v = _value;
    if (_numberOfSteps > 1) {
        float steps = static_cast<float>(_numberOfSteps - 1);
        v = std::round(v * steps) / steps;
    }
    return v;
}

void Scrollbar::SetValue(float v) {
    Set(v, true);
}

void Scrollbar::SetValueWithoutNotify(float v) {
    Set(v, false);
}

// Compares the stepped values before and after, so a drag within one step stores the new raw value
// but neither moves the handle nor calls the listeners. The raw value isn't clamped here;
// UpdateVisuals does that for the handle alone.
void Scrollbar::Set(float v, bool notify) {
    if (!std::isfinite(v)) return;
    float before = value();
    _value = v;
    if (before == value()) return;
    UpdateVisuals();
    // Runs after the layout, so a listener that looks at the handle finds it already moved, and it
    // receives the stepped value.
    if (notify) onValueChanged.Invoke(value());
}

void Scrollbar::SetSize(float size) {
    // std::clamp would let NaN through, and from _size it would reach the handle's anchors.
    if (!std::isfinite(size)) return;
    _size = std::clamp(size, 0.0f, 1.0f);
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
    _numberOfSteps = std::max(0, steps);
    Set(_value, true);
    UpdateVisuals();
}

void Scrollbar::SetDirection(Direction direction) {
    _direction = direction;
    UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* handle) {
    _handleRect = handle;
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = _handleRect.get();
    if (!handle) return;
    int axis = horizontal() ? 0 : 1;
    Vector2 anchorMin{0, 0}, anchorMax{1, 1};
    float movement = std::clamp(value(), 0.0f, 1.0f) * (1 - _size);
    if (reversed()) {
        AxisOf(anchorMin, axis) = 1 - movement - _size;
        AxisOf(anchorMax, axis) = 1 - movement;
    } else {
        AxisOf(anchorMin, axis) = movement;
        AxisOf(anchorMax, axis) = movement + _size;
    }
    handle->SetAnchorMin(anchorMin);
    handle->SetAnchorMax(anchorMax);
}

// Asked again on each drag event, so a scrollbar that stops being interactable in mid-drag stops
// following the pointer.
bool Scrollbar::MayDrag(const EventSystems::PointerEventData& eventData) const {
    return TakesPress(eventData);
}

void Scrollbar::OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) {
    eventData.useDragThreshold = false;  // the handle follows from the first movement
}

void Scrollbar::OnBeginDrag(EventSystems::PointerEventData& eventData) {
    // Cleared before any early return, so an offset from an earlier drag can't carry over; zero
    // makes OnDrag centre the handle on the pointer.
    _dragOffset = {0, 0};
    RectTransform* handle = _handleRect.get();
    if (!MayDrag(eventData) || !handle) return;
    // Pressed on the handle: it keeps its distance from the pointer (in the handle's own units).
    Vector2 press;
    const Rect handleRect = handle->rect();
    if (ScreenToLocal(*handle, eventData.pressPosition, press) && handleRect.Contains(press))
        _dragOffset =
            press - Vector2{handleRect.x + handleRect.width / 2, handleRect.y + handleRect.height / 2};
}

void Scrollbar::OnDrag(EventSystems::PointerEventData& eventData) {
    RectTransform* handle = _handleRect.get();
    if (!MayDrag(eventData) || !handle) return;
    GameObject* track = handle->gameObject().parent();
    RectTransform* container = track ? track->rectTransform() : nullptr;
    if (!container) return;
    // Measured in the track's own units through the real transforms, so the handle follows the pointer
    // under a scaled or turned parent.
    Vector2 cursor;
    if (!ScreenToLocal(*container, eventData.position, cursor)) return;
    const Rect containerRect = container->rect();
    const Rect handleRect = handle->rect();
    // Where the lower left corner of the handle's anchor box goes for the handle's centre to follow.
    Vector2 handleCentre = cursor - _dragOffset - Vector2{containerRect.x, containerRect.y};
    // A rectangle's size is its anchor box plus sizeDelta, so subtracting sizeDelta leaves the box
    // that UpdateVisuals places.
    Vector2 anchorBox = Vector2{handleRect.width, handleRect.height} - handle->sizeDelta();
    Vector2 corner = handleCentre - anchorBox * 0.5f;
    int axis = horizontal() ? 0 : 1;
    float remaining = AxisOf(Vector2{containerRect.width, containerRect.height}, axis) * (1 - _size);
    if (!(remaining > 0)) return;  // the handle fills the track: nothing to move along
    // On a track 100 wide with size 0.2, a handle centre at 60 puts the corner at 50 of the
    // remaining 80, so t is 0.625. UpdateVisuals turns that back into 0.625 * 0.8 = 0.5, the same
    // corner.
    float t = std::clamp(AxisOf(corner, axis) / remaining, 0.0f, 1.0f);
    SetValue(reversed() ? 1 - t : t);
}

}  // namespace Engine::UI
