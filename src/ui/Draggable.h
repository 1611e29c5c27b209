// Relays the drag phases over its object as events: the screen position, then the whole pointer data.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/EventData.h"

// Turns the three drag callbacks into events, so other code can follow a drag by subscribing
// instead of deriving. The handler interfaces are the way in, and each phase has one event of
// either kind.
class Draggable : public Engine::Component,
                  public Engine::EventSystems::IBeginDragHandler,
                  public Engine::EventSystems::IDragHandler,
                  public Engine::EventSystems::IEndDragHandler {
public:
    using DragEvent = Engine::Events::Event<Engine::Vector2>;
    using PointerEvent = Engine::Events::Event<Engine::EventSystems::PointerEventData&>;

    std::string TypeName() const override { return "Draggable"; }
    DragEvent onBeginDrag, onDrag, onEndDrag;
    // These pass the data by reference, so a change made by one listener is seen by those called
    // after it.
    PointerEvent onPointerBeginDrag, onPointerDrag, onPointerEndDrag;

    void Start() override;
    void OnBeginDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& eventData) override;

private:
    Engine::Ref<Engine::RectTransform> _rectTransform;
};
