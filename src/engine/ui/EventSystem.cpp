// Pointer presses, releases and clicks from the engine's input, delivered through the raycasters.
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/GraphicRaycaster.h"

namespace Engine::EventSystems {
namespace {
// The event system that reads the input: the last one enabled that is still enabled.
Ref<EventSystem>& Current() {
    static Ref<EventSystem> current;  // main thread only, like the scene
    return current;
}
}  // namespace

GameObject* BaseEventData::selectedObject() const {
    return _eventSystem ? _eventSystem->currentSelectedGameObject() : nullptr;
}

EventSystem* EventSystem::current() {
    return Current().get();
}

void EventSystem::OnEnable() {
    Current() = this;
}

void EventSystem::OnDisable() {
    if (Current().get() == this) Current() = nullptr;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    results.clear();
    if (!World::HasCurrent()) return;
    std::vector<const GameObject*> canvases = UI::DrawnCanvases(World::Current().roots());
    for (size_t rank = 0; rank < canvases.size(); ++rank)
        for (auto* raycaster : canvases[rank]->GetComponents<UI::GraphicRaycaster>())
            raycaster->Raycast(eventData, results, static_cast<int>(rank));
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.canvasRank != b.canvasRank) return a.canvasRank > b.canvasRank;
        return a.depth > b.depth;
    });
}

RaycastResult EventSystem::TopmostAt(Vector2 position) {
    _pointer.position = position;
    std::vector<RaycastResult> hits;
    RaycastAll(_pointer, hits);
    _pointer.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    return _pointer.pointerCurrentRaycast;
}

void EventSystem::Update() {
    if (current() != this) return;  // a second event system in the scene stays idle
    const bool down = Input::GetMouseButtonDown(0);
    const bool up = Input::GetMouseButtonUp(0);
    const Vector2 at = Input::mousePosition();
    if (!down && !up) {
        _pointer.position = at;
        return;
    }
    // Both edges in one frame: held now means it was released and pressed again, otherwise a tap.
    if (down && up && Input::GetMouseButton(0)) {
        Release(at);
        Press(at);
        return;
    }
    if (down) Press(at);
    if (up) Release(at);
}

void EventSystem::Press(Vector2 position) {
    RaycastResult hit = TopmostAt(position);
    _pointer.pressPosition = position;
    _pointer.button = PointerEventData::InputButton::Left;
    _pointer.pointerPressRaycast = hit;
    _pointer.eligibleForClick = true;
    GameObject* target = hit.gameObject.get();
    _pointer.rawPointerPress = target;
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        target, _pointer, &IPointerDownHandler::OnPointerDown);
    // An object that takes clicks but not presses still counts as pressed, so its click can follow.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(target);
    _pointer.pointerPress = pressed;
}

void EventSystem::Release(Vector2 position) {
    RaycastResult hit = TopmostAt(position);
    GameObject* pressed = _pointer.pointerPress.get();
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, _pointer, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit.gameObject.get());
    // The up handler may have destroyed or hidden the pressed object: read it again.
    pressed = _pointer.pointerPress.get();
    if (pressed && pressed == clickHandler && _pointer.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(pressed, _pointer,
                                                     &IPointerClickHandler::OnPointerClick);
    _pointer.eligibleForClick = false;
    _pointer.pointerPress = nullptr;
    _pointer.rawPointerPress = nullptr;
}

}  // namespace Engine::EventSystems
