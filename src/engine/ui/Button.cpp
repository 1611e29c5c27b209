// Button clicks and their listeners.
#include "engine/ui/Button.h"

#include "engine/SceneLoadContext.h"

namespace Engine::UI {

void Button::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "interactable", interactable);
}

void Button::OnPointerClick(EventSystems::PointerEventData& eventData) {
    if (eventData.button != EventSystems::PointerEventData::InputButton::Left) return;
    Press();
}

void Button::Press() {
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

}  // namespace Engine::UI
