// Interactability, visual state and selection of the player's controls.
#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SceneEnums.h"
#include "engine/ui/Widgets.h"

namespace Engine::UI {

using EventSystems::BaseEventData;
using EventSystems::EventSystem;
using EventSystems::PointerEventData;

namespace {
// These strings are what scenes hold for the transition; Deserialize and Serialize share the
// table, so both directions stay in step.
const EnumNames<Selectable::Transition> kTransitions = {{"None", Selectable::Transition::None},
                                                        {"ColorTint", Selectable::Transition::ColorTint},
                                                        {"SpriteSwap", Selectable::Transition::SpriteSwap},
                                                        {"Animation", Selectable::Transition::Animation}};
const EnumNames<Navigation::Mode> kNavigationModes = {{"None", Navigation::Mode::None},
                                                      {"Horizontal", Navigation::Mode::Horizontal},
                                                      {"Vertical", Navigation::Mode::Vertical},
                                                      {"Automatic", Navigation::Mode::Automatic},
                                                      {"Explicit", Navigation::Mode::Explicit}};

// Alpha is scaled along with the colour and nothing is clamped: a multiplier of 2 turns 0.78 into
// 1.56 and an alpha of 0.5 into 1.
Color Scaled(Color c, float m) {
    return {c.r * m, c.g * m, c.b * m, c.a * m};
}
}  // namespace

// Derived controls call this first and then read their own fields from the same object.
void Selectable::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "interactable", interactable);
    ReadEnum(f, "transition", kTransitions, transition);
    ReadEnum(f, "navigation", kNavigationModes, navigation.mode);
    ctx.ReadComponent(f, "targetGraphic", targetGraphic);
    // When "colors" is missing or isn't an object, the whole block is skipped and the colours keep
    // the values they had.
    if (f.contains("colors") && f["colors"].is_object()) {
        const nlohmann::json& c = f["colors"];
        ctx.Read(c, "normalColor", colors.normalColor);
        ctx.Read(c, "highlightedColor", colors.highlightedColor);
        ctx.Read(c, "pressedColor", colors.pressedColor);
        ctx.Read(c, "selectedColor", colors.selectedColor);
        ctx.Read(c, "disabledColor", colors.disabledColor);
        ctx.Read(c, "colorMultiplier", colors.colorMultiplier);
        ctx.Read(c, "fadeDuration", colors.fadeDuration);
    }
}
// Writes the colours whatever the transition is, so switching away from ColorTint and saving
// doesn't lose them.
void Selectable::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "interactable", interactable);
    f["transition"] = EnumName(kTransitions, transition);
    f["navigation"] = EnumName(kNavigationModes, navigation.mode);
    ctx.WriteComponent(f, "targetGraphic", targetGraphic);
    nlohmann::json c = nlohmann::json::object();
    ctx.Write(c, "normalColor", colors.normalColor);
    ctx.Write(c, "highlightedColor", colors.highlightedColor);
    ctx.Write(c, "pressedColor", colors.pressedColor);
    ctx.Write(c, "selectedColor", colors.selectedColor);
    ctx.Write(c, "disabledColor", colors.disabledColor);
    ctx.Write(c, "colorMultiplier", colors.colorMultiplier);
    ctx.Write(c, "fadeDuration", colors.fadeDuration);
    f["colors"] = std::move(c);
}

// Clears only the passing pointer and selection flags; interactable and the other saved settings
// stay as they are.
void Selectable::OnDisable() {
    // A control hidden while held or hovered comes back in its normal state.
    _pointerDown = false;
    _pointerInside = false;
    _selected = false;
}

// The control's own flag is tested first, so the groups are consulted only when it is set.
bool Selectable::IsInteractable() const {
    return interactable && GroupsAllowInteraction(gameObject());
}

// Worked out afresh from the flags on each call, so there is no stored state to keep in step. The
// order of the tests is the priority: a selected control that is held reports Pressed, and on
// release it goes back to Selected even with the pointer still over it.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (_pointerDown) return SelectionState::Pressed;
    if (_selected) return SelectionState::Selected;
    if (_pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

// SpriteSwap and Animation give plain white here, just as None does. The Normal case leaves the
// switch for the final return, so every path returns a colour.
Color Selectable::currentTint() const {
    if (transition != Transition::ColorTint) return {1, 1, 1, 1};
    switch (currentSelectionState()) {
        case SelectionState::Highlighted:
            return Scaled(colors.highlightedColor, colors.colorMultiplier);
        case SelectionState::Pressed:
            return Scaled(colors.pressedColor, colors.colorMultiplier);
        case SelectionState::Selected:
            return Scaled(colors.selectedColor, colors.colorMultiplier);
        case SelectionState::Disabled:
            return Scaled(colors.disabledColor, colors.colorMultiplier);
        case SelectionState::Normal:
            break;
    }
    return Scaled(colors.normalColor, colors.colorMultiplier);
}

// Shared gate for Scrollbar and Slider, which ask it both when a press or drag begins and on each
// later drag event.
bool Selectable::TakesPress(const PointerEventData& eventData) const {
    return eventData.button == PointerEventData::InputButton::Left && isActiveAndEnabled() &&
           IsInteractable();
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    // With navigation set to None, or while not interactable, the press leaves the current
    // selection where it is.
    if (IsInteractable() && navigation.mode != Navigation::Mode::None) {
        // The event system that sent the event comes first; the current one is only a fallback,
        // and with neither the press still counts as held.
        EventSystem* events = eventData.eventSystem() ? eventData.eventSystem() : EventSystem::current();
        if (events) events->SetSelectedGameObject(&gameObject(), &eventData);
    }
    // Set even when the control isn't interactable. currentSelectionState tests Disabled first, so
    // Pressed shows only if the control becomes interactable while still held.
    _pointerDown = true;
}

// Releasing another button during a left press is ignored, so the control stays Pressed until the
// left one goes up.
void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    _pointerDown = false;
}

// Tracked whether or not the control is interactable, so one enabled under a resting pointer shows
// Highlighted at once, without a new enter event.
void Selectable::OnPointerEnter(PointerEventData&) {
    _pointerInside = true;
}

void Selectable::OnPointerExit(PointerEventData&) {
    _pointerInside = false;
}

// _selected changes only here, in OnDeselect and in OnDisable; code that wants to select the
// control goes through the event system instead of setting the flag.
void Selectable::OnSelect(BaseEventData&) {
    _selected = true;
}

void Selectable::OnDeselect(BaseEventData&) {
    _selected = false;
}

// Does nothing when there is no current event system. It doesn't look at interactable or the
// navigation mode, unlike a pointer press.
void Selectable::Select() {
    if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(&gameObject());
}

}  // namespace Engine::UI
