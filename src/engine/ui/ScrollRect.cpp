// ScrollRect: bounds of the content in the viewport, the spring and inertia, drags, the wheel, normalised
// positions and the linked scroll bars.
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/Time.h"
#include "engine/ui/CanvasSpace.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/SceneEnums.h"
#include "engine/ui/Scrollbar.h"

namespace Engine::UI {

namespace {

using MovementType = ScrollRect::MovementType;
// The same table serves loading and saving: ReadEnum accepts a name or its number, and EnumName
// writes the name back. A new enum value needs an entry here, otherwise it saves as an empty name,
// which ReadEnum then rejects on load.
const EnumNames<MovementType> kMovementTypeNames = {{"Unrestricted", MovementType::Unrestricted},
                                                    {"Elastic", MovementType::Elastic},
                                                    {"Clamped", MovementType::Clamped}};

using ScrollbarVisibility = ScrollRect::ScrollbarVisibility;
const EnumNames<ScrollbarVisibility> kVisibilityNames = {
    {"Permanent", ScrollbarVisibility::Permanent},
    {"AutoHide", ScrollbarVisibility::AutoHide},
    {"AutoHideAndExpandViewport", ScrollbarVisibility::AutoHideAndExpandViewport}};

// Whether `object` is `other` or one of its parents.
bool IsSelfOrParent(const GameObject& object, const GameObject& other) {
    // The walk starts at `other` itself, so an object counts as its own parent here.
    for (const GameObject* o = &other; o; o = o->parent())
        if (o == &object) return true;
    return false;
}

constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

// A spring toward `target` that arrives in about `smoothTime`, critically damped; `speed` is carried from
// frame to frame.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float deltaTime) {
    // The floor keeps omega finite when elasticity is zero or negative; the spring then arrives
    // almost at once.
    smoothTime = std::fmax(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * deltaTime;
    // The polynomial stands in for exp(-x) and stays between 0 and 1 for any step that is not
    // negative, so a long frame cannot make the spring blow up. With smoothTime 0.1 and deltaTime
    // 0.02, omega is 20, x is 0.4 and decay is about 0.67.
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (speed + omega * change) * deltaTime;
    // Continuing with those numbers, from 0 at rest toward 100: change is -100, temp is -40, speed
    // becomes about 536 and output about 6.2. The speed must be updated before the next call,
    // since it is the only state the spring keeps between frames.
    speed = (speed - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never past the target.
    if ((target - current > 0) == (output > target)) {
        // The test holds when output has crossed the target from either side. Clearing the speed
        // as well stops the next frame from carrying the content on beyond it.
        output = target;
        speed = 0;
    }
    return output;
}

// How far a drag past the end shows: less and less the further it goes, never more than the view.
float RubberDelta(float overStretching, float viewSize) {
    // Written as a negation so that a NaN size returns here too, along with zero, which would
    // divide by zero below.
    if (!(viewSize > 0)) return 0;
    // For a view of 100, a pull of 100 shows as about 35 and a pull of 1000 as about 85; the sign
    // of the pull is put back at the end.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

bool Approximately(float a, float b) {
    // The tolerance is a millionth of the larger value, with a fixed floor that takes over for
    // values below about 1, where the relative part would shrink to nothing.
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), kEpsilon * 8);
}

}  // namespace

void ScrollRect::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.ReadComponent(f, "content", content);
    ctx.ReadComponent(f, "viewport", viewport);
    ctx.Read(f, "horizontal", horizontal);
    ctx.Read(f, "vertical", vertical);
    ReadEnum(f, "movementType", kMovementTypeNames, movementType);
    ctx.Read(f, "elasticity", elasticity);
    ctx.Read(f, "inertia", inertia);
    ctx.Read(f, "decelerationRate", decelerationRate);
    ctx.Read(f, "scrollSensitivity", scrollSensitivity);
    ReadEnum(f, "horizontalScrollbarVisibility", kVisibilityNames, horizontalScrollbarVisibility);
    ReadEnum(f, "verticalScrollbarVisibility", kVisibilityNames, verticalScrollbarVisibility);
    ctx.Read(f, "horizontalScrollbarSpacing", horizontalScrollbarSpacing);
    ctx.Read(f, "verticalScrollbarSpacing", verticalScrollbarSpacing);
    // The bars are linked last because the setters refresh bounds and bars at once on an active
    // scroll view, which needs the content, viewport and spacing already read. When ReadComponent
    // returns false, the existing link is left alone.
    Ref<Scrollbar> bar;
    if (ctx.ReadComponent(f, "horizontalScrollbar", bar)) SetHorizontalScrollbar(bar.get());
    if (ctx.ReadComponent(f, "verticalScrollbar", bar)) SetVerticalScrollbar(bar.get());
}

void ScrollRect::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.WriteComponent(f, "content", content);
    ctx.WriteComponent(f, "viewport", viewport);
    ctx.Write(f, "horizontal", horizontal);
    ctx.Write(f, "vertical", vertical);
    f["movementType"] = EnumName(kMovementTypeNames, movementType);
    ctx.Write(f, "elasticity", elasticity);
    ctx.Write(f, "inertia", inertia);
    ctx.Write(f, "decelerationRate", decelerationRate);
    ctx.Write(f, "scrollSensitivity", scrollSensitivity);
    f["horizontalScrollbarVisibility"] = EnumName(kVisibilityNames, horizontalScrollbarVisibility);
    f["verticalScrollbarVisibility"] = EnumName(kVisibilityNames, verticalScrollbarVisibility);
    ctx.Write(f, "horizontalScrollbarSpacing", horizontalScrollbarSpacing);
    ctx.Write(f, "verticalScrollbarSpacing", verticalScrollbarSpacing);
    ctx.WriteComponent(f, "horizontalScrollbar", _horizontalScrollbar);
    ctx.WriteComponent(f, "verticalScrollbar", _verticalScrollbar);
}

void ScrollRect::OnEnable() {
    // Until Rebuild sets this again, EnsureLayoutHasRebuilt runs the pending layouts before a
    // position is read or set, so the first scroll after enabling does not work from stale sizes.
    _hasRebuiltLayout = false;
    // Each bar is linked to itself again because LinkScrollbar only stores the reference while the
    // scroll view is inactive; the listener is added here. It removes the old listener first, so
    // repeated enabling never doubles it.
    LinkScrollbar(_horizontalScrollbar, _horizontalScrollbar.get(), 0);
    LinkScrollbar(_verticalScrollbar, _verticalScrollbar.get(), 1);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(*this);
}

void ScrollRect::OnDisable() {
    // Only the listeners go; the slots keep their bars so that OnEnable can link them again.
    if (Scrollbar* bar = _horizontalScrollbar.get()) bar->onValueChanged.RemoveListenersWithKey(this);
    if (Scrollbar* bar = _verticalScrollbar.get()) bar->onValueChanged.RemoveListenersWithKey(this);
    _dragging = false;
    _scrolling = false;
    velocity = {0, 0};
}

void ScrollRect::OnDestroy() {
    OnDisable();
}

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return gameObject().rectTransform();
}

void ScrollRect::LinkScrollbar(Ref<Scrollbar>& slot, Scrollbar* scrollbar, int axis) {
    // This must come before the slot is overwritten, or the previous bar would go on moving this
    // content.
    if (Scrollbar* old = slot.get()) old->onValueChanged.RemoveListenersWithKey(this);
    slot = scrollbar;
    if (!scrollbar || !isActiveAndEnabled()) return;
    // The listener holds a Ref and checks it at each call instead of capturing `this`. The key
    // passed as the last argument is what the removals in this class look for.
    Ref<ScrollRect> self(this);
    scrollbar->onValueChanged.AddListener(
        [self, axis](float value) {
            if (ScrollRect* s = self.get()) s->SetNormalizedPositionOnAxis(value, axis);
        },
        this);
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* scrollbar) {
    LinkScrollbar(_horizontalScrollbar, scrollbar, 0);
    if (IsActive()) {
        // UpdateScrollbars reads the cached bounds, so they are refreshed first to give the new
        // bar its size and value straight away.
        UpdateBounds();
        UpdateScrollbars({0, 0});
    }
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* scrollbar) {
    LinkScrollbar(_verticalScrollbar, scrollbar, 1);
    if (IsActive()) {
        UpdateBounds();
        UpdateScrollbars({0, 0});
    }
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = content.get();
    RectTransform* view = viewRect();
    if (!c || !view) return {};
    // The content's corners in the viewport's space, through the real transforms (a scaled or turned
    // content or viewport counts).
    const Matrix4x4 toWorld = view->localToWorldMatrix();
    // The inverse exists only for a viewport that is not flattened. A uniform scale of 0.001 has a
    // determinant of 1e-9 and passes; a scale of 0 on any axis goes to the fallback below.
    if (std::fabs(toWorld.determinant()) > 1e-12f) {
        const Matrix4x4 toView = toWorld.inverse();
        Vector3 corners[4];
        c->GetWorldCorners(corners);
        // Starting from infinities lets the first corner set both ends. fmin and fmax pass over
        // NaN, so if no corner gives a usable number the infinities remain and the finite check
        // below rejects the result.
        Vector2 min{INFINITY, INFINITY}, max{-INFINITY, -INFINITY};
        for (const Vector3& corner : corners) {
            const Vector3 p = toView.MultiplyPoint3x4(corner);
            min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y)};
            max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y)};
        }
        if (std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(max.x) && std::isfinite(max.y))
            return {min, max};
    }
    // A flattened viewport has no inside to measure in: its canvas units stand in.
    Rect contentRect = CanvasRectOf(*c);
    Rect viewCanvas = CanvasRectOf(*view);
    // The pivot's canvas position is subtracted so the result is measured from the viewport's
    // pivot, like the other branch. A view at x 100, 200 wide with pivot 0.5, has its pivot at
    // 200, so content starting at 150 gets min.x -50.
    Vector2 viewPivot{viewCanvas.x + viewCanvas.width * view->pivot().x,
                      viewCanvas.y + viewCanvas.height * view->pivot().y};
    Vector2 min = Vector2{contentRect.x, contentRect.y} - viewPivot;
    return {min, min + Vector2{contentRect.width, contentRect.height}};
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = viewRect();
    if (!view) return;
    Rect local = LocalRectOf(*view);
    _viewBounds = {{local.x, local.y}, {local.x + local.width, local.y + local.height}};
    RectTransform* c = content.get();
    if (!c) {
        _contentBounds = {};
        return;
    }
    _contentBounds = ContentBounds();
    // Content smaller than the view counts as the view's size, grown away from its pivot: scrolling is
    // only for content larger than the view.
    auto adjust = [&](Bounds& bounds) {
        for (int axis = 0; axis < 2; ++axis) {
            // For a view 300 high and content 100 high with pivot y 1, excess is 200: min.y drops
            // by 200 and max.y stays, so short content rests with its top against the view's top.
            // With pivot 0.5 it would grow by 100 each way and rest centred.
            float excess = AxisOf(_viewBounds.size(), axis) - AxisOf(bounds.size(), axis);
            if (!(excess > 0)) continue;
            float pivot = AxisOf(c->pivot(), axis);
            AxisOf(bounds.min, axis) -= excess * pivot;
            AxisOf(bounds.max, axis) += excess * (1 - pivot);
        }
    };
    adjust(_contentBounds);
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{0, 0};
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 min = _contentBounds.min, max = _contentBounds.max;
    if (horizontal) {
        min.x += delta.x;
        max.x += delta.x;
        // The content must cover the view, so a gap at either end is what gets closed. With a view
        // from 0 to 100 and content from -20 to 180, a delta of 30 puts the left edge at 10 and
        // the offset is -10. UpdateBounds has made the content at least as large as the view, so
        // there cannot be a real gap at both ends. The 0.001 slack keeps rounding from waking the
        // spring.
        float maxOffset = _viewBounds.max.x - max.x;
        float minOffset = _viewBounds.min.x - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        min.y += delta.y;
        max.y += delta.y;
        float maxOffset = _viewBounds.max.y - max.y;
        float minOffset = _viewBounds.min.y - min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.get();
    if (!c) return;
    // A locked axis keeps its present coordinate, so callers can compute both axes without
    // checking the flags. This precedes the finite check, so a bad value on a locked axis does not
    // block the other one.
    if (!horizontal) position.x = c->anchoredPosition().x;
    if (!vertical) position.y = c->anchoredPosition().y;
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    if (position == c->anchoredPosition()) return;
    c->SetAnchoredPosition(position);
    // Later steps in the same frame read the cached bounds, which must match the position just
    // set.
    UpdateBounds();
}

bool ScrollRect::ScrollingNeeded(int axis) const {
    // Smaller content has been grown to exactly the view's size by UpdateBounds, so the sizes are
    // then equal up to rounding, and the margin keeps that rounding from showing a bar.
    return AxisOf(_contentBounds.size(), axis) > AxisOf(_viewBounds.size(), axis) + 0.01f;
}

bool ScrollRect::ExpandsViewport(int axis) const {
    const ScrollbarVisibility visibility =
        axis == 0 ? horizontalScrollbarVisibility : verticalScrollbarVisibility;
    if (visibility != ScrollbarVisibility::AutoHideAndExpandViewport) return false;
    const Scrollbar* bar = axis == 0 ? _horizontalScrollbar.get() : _verticalScrollbar.get();
    // The field is read directly rather than through viewRect(), because the fallback there is the
    // scroll view's own rectangle, which cannot be stretched inside itself. The viewport must be a
    // direct child, as its anchors are relative to its parent.
    const RectTransform* view = viewport.get();
    if (!bar || !view || !bar->gameObject().rectTransform() || view->gameObject().parent() != &gameObject())
        return false;
    // The other bar too must lie below the scroll view, or the room would be made beside the wrong thing.
    for (const Scrollbar* any : {_horizontalScrollbar.get(), _verticalScrollbar.get()})
        if (any && any->gameObject().parent() != &gameObject()) return false;
    return true;
}

void ScrollRect::UpdateExpandedLayout() {
    RectTransform* c = content.get();
    RectTransform* own = gameObject().rectTransform();
    const bool hExpand = ExpandsViewport(0), vExpand = ExpandsViewport(1);
    const int modes = (hExpand ? 1 : 0) | (vExpand ? 2 : 0);
    if (!c || !own || modes == 0) {
        // The modes are remembered even when there is nothing to lay out, so turning expansion on
        // later differs from the stored value and forces a layout.
        _expandedModes = modes;
        return;
    }
    const Vector2 ownSize = RectSizeOf(*own);
    if (modes == _expandedModes && ownSize == _expandedViewSize && RectSizeOf(*c) == _expandedContentSize)
        return;
    RectTransform& view = *viewport;
    Scrollbar* hBar = _horizontalScrollbar.get();
    Scrollbar* vBar = _verticalScrollbar.get();
    // The horizontal bar costs height and the vertical bar costs width. A bar 20 thick with
    // spacing -3 takes 17.
    const float hRoom =
        hBar ? RectSizeOf(*hBar->gameObject().rectTransform()).y + horizontalScrollbarSpacing : 0;
    const float vRoom =
        vBar ? RectSizeOf(*vBar->gameObject().rectTransform()).x + verticalScrollbarSpacing : 0;
    // Content that follows the viewport's size is laid out again at each size tried.
    auto measure = [&] {
        LayoutRebuilder::ForceRebuildLayoutImmediate(*c);
        UpdateBounds();
    };
    // The whole scroll view first, to see what fits without bars; then the room of each bar needed, the
    // vertical bar's on the right and the horizontal bar's at the bottom (whatever the viewport's pivot).
    bool vRoomTaken = false, hRoomTaken = false;
    auto place = [&] {
        // With the anchors on the parent's corners the offsets are plain insets: a positive bottom
        // offset frees the strip for the horizontal bar, a negative right offset the strip for the
        // vertical one.
        view.SetAnchorMin({0, 0});
        view.SetAnchorMax({1, 1});
        view.SetOffsetMin({0, hRoomTaken ? hRoom : 0});
        view.SetOffsetMax({vRoomTaken ? -vRoom : 0, 0});
        measure();
    };
    place();
    // Each placement can change the next answer, so the tests run in sequence. In a 200 by 200
    // view with bars taking 20, content of 190 by 250 needs the vertical bar; the view is then 180
    // wide, so 190 no longer fits and the horizontal bar is needed too.
    if (vExpand && ScrollingNeeded(1)) {
        vRoomTaken = true;
        place();
    }
    if (hExpand && ScrollingNeeded(0)) {
        hRoomTaken = true;
        place();
    }
    // The horizontal bar's room may have made the vertical one needed after all.
    if (vExpand && !vRoomTaken && ScrollingNeeded(1)) {
        // Content of 250 by 190 in the same view gets here: the height fits at first, the
        // horizontal bar then cuts the view to 180, and 190 no longer fits. No further round is
        // needed, since both bars now have their room.
        vRoomTaken = true;
        place();
    }
    // Each bar runs along its side, short of the other one (at the bottom right corner) while that shows.
    if (vExpand && hBar) {
        RectTransform& r = *hBar->gameObject().rectTransform();
        r.SetAnchorMin({0, r.anchorMin().y});
        r.SetAnchorMax({1, r.anchorMax().y});
        r.SetOffsetMin({0, r.offsetMin().y});
        // ScrollingNeeded answers from the bounds of the last placement, so this must follow the
        // tries above. Only the anchors and offsets along the bar's length are changed; its
        // thickness and side stay as set in the scene.
        r.SetOffsetMax({ScrollingNeeded(1) ? -vRoom : 0, r.offsetMax().y});
    }
    if (hExpand && vBar) {
        RectTransform& r = *vBar->gameObject().rectTransform();
        r.SetAnchorMin({r.anchorMin().x, 0});
        r.SetAnchorMax({r.anchorMax().x, 1});
        r.SetOffsetMin({r.offsetMin().x, ScrollingNeeded(0) ? hRoom : 0});
        r.SetOffsetMax({r.offsetMax().x, 0});
    }
    _expandedModes = modes;
    _expandedViewSize = ownSize;
    // The content's size is read after the layout, not on entry. Content that follows the viewport
    // was resized above, and storing the earlier size would make the next call lay everything out
    // again.
    _expandedContentSize = RectSizeOf(*c);
}

void ScrollRect::UpdateScrollbarVisibility() {
    if (!content) return;
    UpdateExpandedLayout();
    // UpdateExpandedLayout can return without measuring, so the bounds are refreshed here for the
    // visibility tests.
    UpdateBounds();
    auto show = [&](Scrollbar* bar, ScrollbarVisibility visibility, bool axisScrolls, int axis) {
        // A bar above the scroll view (or on its object) would take the scroll view with it.
        if (!bar || IsSelfOrParent(bar->gameObject(), gameObject())) return;
        // Permanent depends only on whether the axis is enabled, so such a bar stays up even when
        // the content fits.
        const bool shown = visibility == ScrollbarVisibility::Permanent ? axisScrolls : ScrollingNeeded(axis);
        if (bar->gameObject().activeSelf() != shown) bar->gameObject().SetActive(shown);
    };
    show(_horizontalScrollbar.get(), horizontalScrollbarVisibility, horizontal, 0);
    show(_verticalScrollbar.get(), verticalScrollbarVisibility, vertical, 1);
}

void ScrollRect::EnsureLayoutHasRebuilt() {
    // Nothing is forced from inside a running rebuild, which would make the layout pass enter
    // itself.
    if (!_hasRebuiltLayout && !LayoutRebuilder::IsRebuildingLayout()) LayoutRebuilder::RebuildPending();
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    EnsureLayoutHasRebuilt();
    // The order matters: expansion may resize the viewport, the bounds must then be measured, and
    // the offset below is taken from those bounds.
    UpdateExpandedLayout();
    UpdateBounds();
    float deltaTime = static_cast<float>(Time::unscaledDeltaTime());
    Vector2 offset = CalculateOffset({0, 0});
    if (deltaTime > 0) {
        // During a drag OnDrag places the content, so spring and inertia stay out. Content at rest
        // and in bounds is skipped as well.
        if (!_dragging && (!(offset == Vector2{0, 0}) || !(velocity == Vector2{0, 0}))) {
            Vector2 position = c->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                float& speed = AxisOf(velocity, axis);
                if (movementType == MovementType::Elastic && AxisOf(offset, axis) != 0) {
                    // The spring pulls the content back in bounds.
                    float smoothTime = _scrolling ? elasticity * 3 : elasticity;
                    float current = AxisOf(c->anchoredPosition(), axis);
                    AxisOf(position, axis) =
                        SmoothDamp(current, current + AxisOf(offset, axis), speed, smoothTime, deltaTime);
                    // Below one unit per second the movement is cut off; otherwise the decaying
                    // speed would keep the content creeping.
                    if (std::fabs(speed) < 1) speed = 0;
                } else if (inertia) {
                    // Raising the rate to the elapsed time makes the slowdown independent of frame
                    // rate. At rate 0.135 and 0.02 seconds, a speed of 1000 becomes about 961 and
                    // the content moves about 19 units.
                    speed *= std::pow(decelerationRate, deltaTime);
                    if (std::fabs(speed) < 1) speed = 0;
                    AxisOf(position, axis) += speed * deltaTime;
                } else {
                    speed = 0;
                }
                if (!std::isfinite(speed)) speed = 0;
            }
            if (movementType == MovementType::Clamped) {
                // The correction is worked out for the tentative position and added before
                // anything is applied, so clamped content never appears past an end.
                offset = CalculateOffset(position - c->anchoredPosition());
                position = position + offset;
            }
            SetContentAnchoredPosition(position);
        }
        if (_dragging && inertia) {
            // The release speed is gathered here from how far the content moved since the stored
            // position. At 0.02 seconds a fifth of the difference is taken each frame, so a single
            // jerk to 500 raises a velocity of 0 only to 100, while holding the pointer still lets
            // it fade before release.
            Vector2 fresh = (c->anchoredPosition() - _prevPosition) * (1 / deltaTime);
            float t = std::fmin(1.0f, deltaTime * 10);
            velocity = velocity + (fresh - velocity) * t;
        }
    }
    // The comparison is with the last stored state, so moves made by drags, the wheel or other
    // code since then are announced here too.
    if (!(_viewBounds == _prevViewBounds) || !(_contentBounds == _prevContentBounds) ||
        !(c->anchoredPosition() == _prevPosition)) {
        UpdateScrollbars(offset);
        onValueChanged.Invoke(normalizedPosition());
        // Storing after the event means that a move made by a listener is already part of the
        // stored state and does not raise another event next frame.
        UpdatePrevData();
    }
    UpdateScrollbarVisibility();
    // Cleared only after the spring has used it, so a wheel step received before this call softens
    // exactly one update.
    _scrolling = false;
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(*this);
}

void ScrollRect::Rebuild(CanvasUpdate executing) {
    // The other stages are ignored because sizes are settled only after layout.
    if (executing != CanvasUpdate::PostLayout || !content) return;
    UpdateScrollbarVisibility();
    UpdateBounds();
    UpdateScrollbars({0, 0});
    // A change brought about by layout alone reaches the bars here and is stored as known, so the
    // next LateUpdate does not report it through onValueChanged.
    UpdatePrevData();
    _hasRebuiltLayout = true;
}

void ScrollRect::UpdatePrevData() {
    _prevPosition = content ? content->anchoredPosition() : Vector2{0, 0};
    _prevViewBounds = _viewBounds;
    _prevContentBounds = _contentBounds;
}

void ScrollRect::UpdateScrollbars(Vector2 offset) {
    if (Scrollbar* bar = _horizontalScrollbar.get()) {
        float contentSize = _contentBounds.size().x;
        // The handle's size is the visible share: a view of 100 over content of 400 gives 0.25,
        // and a stretch of 20 past the end shrinks it to 0.2. Empty content gives a full handle
        // instead of dividing by zero.
        bar->SetSize(contentSize > 0 ? (_viewBounds.size().x - std::fabs(offset.x)) / contentSize : 1);
        bar->SetValue(NormalizedOnAxis(0));
    }
    if (Scrollbar* bar = _verticalScrollbar.get()) {
        float contentSize = _contentBounds.size().y;
        bar->SetSize(contentSize > 0 ? (_viewBounds.size().y - std::fabs(offset.y)) / contentSize : 1);
        bar->SetValue(NormalizedOnAxis(1));
    }
}

float ScrollRect::NormalizedOnAxis(int axis) const {
    float contentSize = AxisOf(_contentBounds.size(), axis), viewSize = AxisOf(_viewBounds.size(), axis);
    float viewMin = AxisOf(_viewBounds.min, axis), contentMin = AxisOf(_contentBounds.min, axis);
    if (contentSize <= viewSize || Approximately(contentSize, viewSize)) return viewMin > contentMin ? 1 : 0;
    // With a view from 0 to 100 and content from -75 to 225, this is 75 / 200 = 0.375. It is not
    // clamped: content pulled past an end gives a value below 0 or above 1.
    return (viewMin - contentMin) / (contentSize - viewSize);
}

float ScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    return NormalizedOnAxis(0);
}

float ScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    return NormalizedOnAxis(1);
}

Vector2 ScrollRect::normalizedPosition() {
    UpdateBounds();
    return {NormalizedOnAxis(0), NormalizedOnAxis(1)};
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalizedPositionOnAxis(value, 0);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalizedPositionOnAxis(value, 1);
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    // The second call reads position and bounds afresh, so it builds on the first one's move.
    SetNormalizedPositionOnAxis(value.x, 0);
    SetNormalizedPositionOnAxis(value.y, 1);
}

void ScrollRect::SetNormalizedPositionOnAxis(float value, int axis) {
    RectTransform* c = content.get();
    if (!c || !std::isfinite(value)) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    // How much larger the content is than the view (0 or less: nothing to scroll, and the content stays).
    float hidden = AxisOf(_contentBounds.size(), axis) - AxisOf(_viewBounds.size(), axis);
    // This inverts NormalizedOnAxis: 0.375 with 200 hidden and a view starting at 0 wants the
    // content's edge at -75. The anchored position then shifts by the distance from the present
    // edge.
    float contentMinWanted = AxisOf(_viewBounds.min, axis) - value * hidden;
    Vector2 position = c->anchoredPosition();
    float wanted = AxisOf(position, axis) + contentMinWanted - AxisOf(_contentBounds.min, axis);
    // Tiny differences are ignored, so a value that came from this content and returns through a
    // linked bar neither nudges it nor cancels its velocity.
    if (std::fabs(AxisOf(position, axis) - wanted) > 0.01f) {
        AxisOf(position, axis) = wanted;
        // Set directly, not through SetContentAnchoredPosition, so code and bars can also move an
        // axis whose dragging is turned off.
        c->SetAnchoredPosition(position);
        AxisOf(velocity, axis) = 0;
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) {
    if (eventData.button != EventSystems::PointerEventData::InputButton::Left) return;
    // A press stops gliding content at once, before it is known whether a drag will follow.
    velocity = {0, 0};
}

void ScrollRect::OnBeginDrag(EventSystems::PointerEventData& eventData) {
    if (eventData.button != EventSystems::PointerEventData::InputButton::Left || !IsActive()) return;
    UpdateBounds();
    // In the viewport's own units, which are the content's when it sits in the viewport: the content
    // follows the pointer whatever scales or turns the scroll view.
    if (!ScreenToLocal(*viewRect(), eventData.position, _pointerStartLocalCursor)) return;
    // IsActive above has made sure there is content. If the pointer could not be mapped, the drag
    // never starts and OnDrag ignores its events.
    _contentStartPosition = content->anchoredPosition();
    _dragging = true;
}

void ScrollRect::OnDrag(EventSystems::PointerEventData& eventData) {
    if (!_dragging || eventData.button != EventSystems::PointerEventData::InputButton::Left || !IsActive())
        return;
    Vector2 localCursor;
    if (!ScreenToLocal(*viewRect(), eventData.position, localCursor)) return;
    UpdateBounds();
    // Measured from the drag's start rather than from the last event, so the rubber reduction
    // below does not build up from one event to the next.
    Vector2 position = _contentStartPosition + (localCursor - _pointerStartLocalCursor);
    // Past an end the content stops (Clamped) or follows less and less (Elastic).
    Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position = position + offset;
    if (movementType == MovementType::Elastic) {
        // The line above has put the content flush with the end; this lets it out again by a
        // reduced amount. Pulled 100 past the left end of a view of 100, offset.x is -100,
        // RubberDelta gives about -35, and the content ends about 35 past the end.
        if (offset.x != 0) position.x -= RubberDelta(offset.x * _rubberScale, _viewBounds.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y * _rubberScale, _viewBounds.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(EventSystems::PointerEventData& eventData) {
    if (eventData.button != EventSystems::PointerEventData::InputButton::Left) return;
    // The velocity is kept, so LateUpdate carries on with inertia or the spring. IsActive is not
    // asked, so a drag can end even after the content is gone.
    _dragging = false;
}

void ScrollRect::OnScroll(EventSystems::PointerEventData& eventData) {
    if (!IsActive()) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = eventData.scrollDelta;
    // A wheel turned away from the user (positive y) moves the content down, showing what is above.
    delta.y *= -1;
    // With one axis enabled, the stronger component drives it: a delta of (3, -1) scrolls a
    // vertical-only view by 3.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    if (eventData.IsScrolling()) _scrolling = true;
    Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
    // Only Clamped is corrected here. In Elastic a wheel step may pass the end, and the spring in
    // LateUpdate brings the content back.
    if (movementType == MovementType::Clamped)
        position = position + CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

}  // namespace Engine::UI
