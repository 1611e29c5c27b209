// The toggled dropdown's marker flips and its blocker's layer.
#include "ui/ToggledDropdown.h"

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"

// Ties a marker toggle to the base dropdown's opening and closing. The click and submit handlers
// let the base class act first, then compare the list's state before and after, while destroying
// the blocker flips the marker back. A flip inverts whatever the toggle holds, so the marker
// tracks the list only while openings and closings alternate.
void ToggledDropdown::FlipMarker() {
    if (Engine::UI::Toggle* t = marker.get()) t->SetIsOn(!t->isOn());
}

void ToggledDropdown::OnPointerClick(Engine::EventSystems::PointerEventData& eventData) {
    const bool wasOpen = IsExpanded();
    Dropdown::OnPointerClick(eventData);
    // A click on a list that was already open flips nothing here; DestroyBlocker handles the
    // closing.
    if (!wasOpen && IsExpanded()) FlipMarker();
}

void ToggledDropdown::OnSubmit(Engine::EventSystems::BaseEventData& eventData) {
    const bool wasOpen = IsExpanded();
    Dropdown::OnSubmit(eventData);
    if (!wasOpen && IsExpanded()) FlipMarker();
}

Engine::GameObject* ToggledDropdown::CreateBlocker(Engine::UI::Canvas& rootCanvas) {
    Engine::GameObject* blocker = Dropdown::CreateBlocker(rootCanvas);
    if (blocker) blocker->SetLayer(kInterfaceLayer);
    return blocker;
}

void ToggledDropdown::DestroyBlocker(Engine::GameObject& blocker) {
    Dropdown::DestroyBlocker(blocker);
    FlipMarker();
}

void ToggledDropdown::Deserialize(const nlohmann::json& f, Engine::SceneLoadContext& ctx) {
    Dropdown::Deserialize(f, ctx);
    ctx.ReadComponent(f, "marker", marker);
}

void ToggledDropdown::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    Dropdown::Serialize(f, ctx);
    ctx.WriteComponent(f, "marker", marker);
}
