// A button: a click on it (through the event system, Press, or the submit key while selected) calls the
// listeners of onClick.
#pragma once

#include <string>

#include "engine/Event.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

// The listeners a button calls when clicked, in the order they were added.
using ButtonClickedEvent = Events::Event<>;

// The button is pressed through a raycast target on its object or below it (its image, its label). A
// button that is not interactable (itself or through a canvas group), disabled or on an inactive object
// takes no clicks, and still hides what lies below it from the pointer.
class Button : public Selectable,
               public EventSystems::IPointerClickHandler,
               public EventSystems::ISubmitHandler {
public:
    std::string TypeName() const override { return "Button"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "Button" || Selectable::IsA(typeName);
    }

    void OnPointerClick(EventSystems::PointerEventData& eventData) override;
    void OnSubmit(EventSystems::BaseEventData& eventData) override;
    // A click as the pointer gives it, for code that presses the button itself.
    void Press();

    ButtonClickedEvent onClick;
};

}  // namespace Engine::UI
