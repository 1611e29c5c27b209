// What the event system hands to receivers: a raycast hit, the pointer's event data, and the handler
// interfaces a component implements to receive pointer events.
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace Engine::UI {
class GraphicRaycaster;
}

namespace Engine::EventSystems {

// One graphic under the pointer.
struct RaycastResult {
    Ref<GameObject> gameObject;                    // the object carrying the graphic hit
    const UI::GraphicRaycaster* module = nullptr;  // the raycaster that found it
    int depth = 0;                                 // draw position within its canvas: higher is drawn later
    int sortingOrder = 0;                          // of its canvas
    int canvasRank = 0;                            // position of its canvas in the screen's draw order
    bool isValid() const { return static_cast<bool>(gameObject); }
};

// The state of one pointer (the primary mouse button or a touch) as the event system tracks it.
class PointerEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    Vector2 position;       // screen pixels, origin bottom left
    Vector2 pressPosition;  // where the current press began
    InputButton button = InputButton::Left;
    Ref<GameObject> pointerPress;     // the object that received the press (or would take the click)
    Ref<GameObject> rawPointerPress;  // the object hit when the press began, whether it handles it or not
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
};

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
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

}  // namespace Engine::EventSystems
