// A button: a click on it (through the event system, or Press) calls the listeners of onClick.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/ui/EventData.h"

namespace Engine::UI {

// The listeners a button calls when clicked, in the order they were added.
using ButtonClickedEvent = Events::Event<>;

// The button is pressed through a raycast target on its object or below it (its image, its label). A
// button that is not interactable, disabled or on an inactive object takes no clicks.
class Button : public Component, public EventSystems::IPointerClickHandler {
public:
    std::string TypeName() const override { return "Button"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;

    void OnPointerClick(EventSystems::PointerEventData& eventData) override;
    // A click as the pointer gives it, for code that presses the button itself.
    void Press();

    bool interactable = true;
    ButtonClickedEvent onClick;
};

}  // namespace Engine::UI
