// What the event system hands to receivers: a raycast hit, the event data of a pointer and of other
// events, and the handler interfaces a component implements to receive them.
#pragma once

#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace Engine::UI {
class GraphicRaycaster;
}

namespace Engine::EventSystems {

class EventSystem;

// One graphic under the pointer.
struct RaycastResult {
    Ref<GameObject> gameObject;        // the object carrying the graphic hit
    Ref<UI::GraphicRaycaster> module;  // the raycaster that found it
    float distance = 0;                // from the event camera (0 on an overlay canvas)
    int depth = 0;                     // draw position within its canvas: higher is drawn later
    int sortingOrder = 0;              // of its canvas
    int canvasRank = 0;                // position of its canvas in the screen's order: higher is on top
    int index = 0;                     // position in the sorted list of one raycast
    Vector2 screenPosition;            // the point cast, in screen pixels from the bottom left
    Vector3 worldPosition;             // where it meets the graphic's plane, in world units
    bool isValid() const { return static_cast<bool>(gameObject); }
    void Clear() { *this = RaycastResult{}; }
};

// What every event carries: the event system that sends it, and whether a receiver used it up.
class BaseEventData {
public:
    explicit BaseEventData(EventSystem* eventSystem = nullptr) : _eventSystem(eventSystem) {}
    virtual ~BaseEventData() = default;
    EventSystem* eventSystem() const { return _eventSystem; }
    bool used() const { return _used; }
    void Use() { _used = true; }
    void Reset() { _used = false; }
    // The object selected in the sending event system (null without one).
    GameObject* selectedObject() const;

private:
    EventSystem* _eventSystem;
    bool _used = false;
};

// The state of one pointer (a mouse button or a touch) as the input module tracks it.
// Shared, so script handles of it stay valid (the module's own are held by a shared_ptr).
class PointerEventData : public BaseEventData, public std::enable_shared_from_this<PointerEventData> {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    using BaseEventData::BaseEventData;

    int pointerId = -1;     // -1 the left mouse button (-2 right, -3 middle); touches count from 0
    Vector2 position;       // screen pixels, origin bottom left
    Vector2 delta;          // movement since the last frame
    Vector2 pressPosition;  // where the current press began
    Vector2 scrollDelta;    // wheel movement this frame
    InputButton button = InputButton::Left;
    int clickCount = 0;               // clicks in a row (a click within 0.3 s of the last one adds one)
    float clickTime = 0;              // unscaled time of the last click
    Ref<GameObject> pointerEnter;     // the object the pointer is over (that heard OnPointerEnter)
    Ref<GameObject> pointerPress;     // the object that received the press (or would take the click)
    Ref<GameObject> lastPress;        // the pressed object of the previous press
    Ref<GameObject> rawPointerPress;  // the object hit when the press began, whether it handles it or not
    Ref<GameObject> pointerDrag;      // the object that handles the drag of this press
    std::vector<Ref<GameObject>> hovered;  // pointerEnter and its parents that heard the enter
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;  // a drag begins only past EventSystem::pixelDragThreshold
    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    bool IsScrolling() const { return scrollDelta.x != 0 || scrollDelta.y != 0; }
};

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

// Pointer events; each handler is found from the object hit up its parents (ExecuteEvents).
class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// Called at the press on the object that will get the drag, before any movement (a scroll view stops its
// inertia here; a handler may clear useDragThreshold to drag at the first movement).
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// Called on the object under the pointer where a drag ends.
class IDropHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
class IScrollHandler : public virtual IEventSystemHandler {
public:
    virtual void OnScroll(PointerEventData& eventData) = 0;
};

// Selection and the submit and cancel keys (Return, Escape) on the selected object.
class ISelectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};
class IUpdateSelectedHandler : public virtual IEventSystemHandler {
public:
    virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};
class ISubmitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSubmit(BaseEventData& eventData) = 0;
};
class ICancelHandler : public virtual IEventSystemHandler {
public:
    virtual void OnCancel(BaseEventData& eventData) = 0;
};

}  // namespace Engine::EventSystems
