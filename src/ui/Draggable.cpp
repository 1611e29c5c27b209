// Relaying the drag phases.
#include "ui/Draggable.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

// Start keeps the object's rectangle, and each drag handler fires two events in turn, so position
// listeners have finished before pointer listeners receive the event data.
void Draggable::Start() {
    _rectTransform = gameObject().rectTransform();
}

void Draggable::OnBeginDrag(Engine::EventSystems::PointerEventData& eventData) {
    onBeginDrag.Invoke(eventData.position);
    onPointerBeginDrag.Invoke(eventData);
}

void Draggable::OnDrag(Engine::EventSystems::PointerEventData& eventData) {
    onDrag.Invoke(eventData.position);
    onPointerDrag.Invoke(eventData);
}

void Draggable::OnEndDrag(Engine::EventSystems::PointerEventData& eventData) {
    onEndDrag.Invoke(eventData.position);
    onPointerEndDrag.Invoke(eventData);
}
