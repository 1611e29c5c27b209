// Button clicks and their listeners.
#include "engine/ui/Button.h"

namespace Engine::UI {

// Turns a left click or a submit event into a call of Press, which invokes onClick only while the
// button is active, enabled and interactable.
void Button::OnPointerClick(EventSystems::PointerEventData& eventData) {
    if (eventData.button != EventSystems::PointerEventData::InputButton::Left) return;
    Press();
}

void Button::OnSubmit(EventSystems::BaseEventData&) {
    Press();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace Engine::UI
