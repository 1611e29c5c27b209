// ScrollRect: a scroll view. Its content rectangle moves inside the viewport under drags and the scroll
// wheel, keeps moving with inertia after a release, and springs back (Elastic) or stops (Clamped) at the
// ends; normalised positions and linked scroll bars say and set where it is.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/EventData.h"
#include "engine/ui/LayoutInterfaces.h"

namespace Engine::UI {

class Scrollbar;

class ScrollRect : public Component,
                   public EventSystems::IInitializePotentialDragHandler,
                   public EventSystems::IBeginDragHandler,
                   public EventSystems::IDragHandler,
                   public EventSystems::IEndDragHandler,
                   public EventSystems::IScrollHandler,
                   public ICanvasElement,
                   public ILayoutElement {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    // When a linked scroll bar shows. Permanent: while its axis scrolls (horizontal, vertical). AutoHide:
    // only while the content is larger than the viewport along its axis. AutoHideAndExpandViewport: as
    // AutoHide, and the viewport (a child of the scroll view) stretches over the scroll view, giving up
    // room beside the bars that show (their width or height plus the spacing); a bar that is a child of
    // the scroll view is stretched along its side, short of the other bar while that shows.
    enum class ScrollbarVisibility { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };

    std::string TypeName() const override { return "ScrollRect"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "ScrollRect" || Component::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Moves the content by its velocity, springs it back or clamps it, and tells of a change; in real
    // (unscaled) time, so a paused game still scrolls.
    void LateUpdate() override;

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: the scroll view's own rectangle is the viewport
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the spring takes to bring the content back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 1;      // canvas units per wheel step
    Vector2 velocity;                 // canvas units per second
    ScrollbarVisibility horizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility verticalScrollbarVisibility = ScrollbarVisibility::Permanent;
    float horizontalScrollbarSpacing = 0;  // between the viewport and the horizontal bar (expanding only)
    float verticalScrollbarSpacing = 0;
    Events::Event<Vector2> onValueChanged;

    // 0 at the left (bottom) end of the content, 1 at the right (top); content no larger than the viewport
    // is at 0 (or at 1 when it sits past the start), never a division by zero.
    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value);

    // Linked both ways: the scroll view sets their values and sizes, and moving them moves the content.
    Scrollbar* horizontalScrollbar() const { return _horizontalScrollbar.get(); }
    void SetHorizontalScrollbar(Scrollbar* scrollbar);
    Scrollbar* verticalScrollbar() const { return _verticalScrollbar.get(); }
    void SetVerticalScrollbar(Scrollbar* scrollbar);

    void StopMovement() { velocity = {0, 0}; }

    void OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) override;
    void OnBeginDrag(EventSystems::PointerEventData& eventData) override;
    void OnDrag(EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(EventSystems::PointerEventData& eventData) override;
    void OnScroll(EventSystems::PointerEventData& eventData) override;

    // After the layout pass: the content's new bounds reach the scroll bars.
    void Rebuild(CanvasUpdate executing) override;
    // A scroll view offers no sizes of its own to a parent layout.
    int layoutPriority() const override { return -1; }

    bool IsActive() const { return isActiveAndEnabled() && content; }
    bool dragging() const { return _dragging; }
    RectTransform* viewRect() const;

protected:
    // How far a drag past the end shows, as a share of the usual pull (a recycling list tunes it).
    float _rubberScale = 1;
    // Ends (false) or marks a drag in progress, as a release or a drag's begin would.
    void SetDragging(bool dragging) { _dragging = dragging; }

private:
    // In the viewport's space (from its pivot).
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    void UpdateBounds();
    Bounds ContentBounds() const;
    // How far the content must move to be back in bounds after moving by `delta` (zero when unrestricted).
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPositionOnAxis(float value, int axis);
    float NormalizedOnAxis(int axis) const;
    void UpdateScrollbars(Vector2 offset);
    void UpdatePrevData();
    void LinkScrollbar(Ref<Scrollbar>& slot, Scrollbar* scrollbar, int axis);
    // Whether the content is larger than the viewport along the axis (with the bounds as they are now).
    bool ScrollingNeeded(int axis) const;
    // Whether the bar of the axis makes room for itself (AutoHideAndExpandViewport, viewport and bar
    // below the scroll view).
    bool ExpandsViewport(int axis) const;
    // Shows and hides the bars by their visibility, making room for them first where they expand the
    // viewport; the room is laid out again only when the content's or the scroll view's size changed.
    void UpdateScrollbarVisibility();
    void UpdateExpandedLayout();
    void EnsureLayoutHasRebuilt();

    Ref<Scrollbar> _horizontalScrollbar;
    Ref<Scrollbar> _verticalScrollbar;
    Bounds _viewBounds, _contentBounds;
    Bounds _prevViewBounds, _prevContentBounds;
    Vector2 _prevPosition;
    Vector2 _pointerStartLocalCursor;
    Vector2 _contentStartPosition;
    bool _dragging = false;
    bool _scrolling = false;  // a wheel scroll this frame: the spring is softer
    bool _hasRebuiltLayout = false;
    // The sizes of the scroll view and the content when the room for the bars was last laid out.
    Vector2 _expandedViewSize{-1, -1}, _expandedContentSize{-1, -1};
    int _expandedModes = -1;  // which axes expanded then (bit 0 horizontal, bit 1 vertical)
};

}  // namespace Engine::UI
