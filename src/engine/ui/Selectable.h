// The base of the controls a player uses (buttons, toggles, sliders): interactable or not, its visual state
// from the pointer and the selection, and the minimal navigation settings.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/EventData.h"

namespace Engine::UI {

class Graphic;

// The colours a colour-tint transition multiplies into the target graphic, per state.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

// How the selection moves between controls with the arrow keys; only the mode is kept (None makes a
// pointer press leave the selection alone).
struct Navigation {
    enum class Mode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
    Mode mode = Mode::Automatic;
};

class Selectable : public Component,
                   public EventSystems::IPointerDownHandler,
                   public EventSystems::IPointerUpHandler,
                   public EventSystems::IPointerEnterHandler,
                   public EventSystems::IPointerExitHandler,
                   public EventSystems::ISelectHandler,
                   public EventSystems::IDeselectHandler {
public:
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    std::string TypeName() const override { return "Selectable"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "Selectable" || Component::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void OnDisable() override;

    // Set and not turned off by a canvas group above it (CanvasGroup.interactable).
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    // The colour the target graphic is tinted with in the current state (ColorTint; white otherwise).
    Color currentTint() const;

    void OnPointerDown(EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(EventSystems::PointerEventData& eventData) override;
    void OnPointerEnter(EventSystems::PointerEventData& eventData) override;
    void OnPointerExit(EventSystems::PointerEventData& eventData) override;
    void OnSelect(EventSystems::BaseEventData& eventData) override;
    void OnDeselect(EventSystems::BaseEventData& eventData) override;
    // Makes this the event system's selected object.
    void Select();

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Navigation navigation;
    Ref<Graphic> targetGraphic;

    bool isPointerInside() const { return _pointerInside; }
    bool isPointerDown() const { return _pointerDown; }
    bool hasSelection() const { return _selected; }

protected:
    // Whether a press of the left button reaches this control at all.
    bool TakesPress(const EventSystems::PointerEventData& eventData) const;

private:
    bool _pointerInside = false;
    bool _pointerDown = false;
    bool _selected = false;
};

}  // namespace Engine::UI
