// A dropdown that flips a marker toggle (an arrow, say) when its list opens and again when it closes.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Toggle.h"

// The blocker goes on layer 5, the interface layer. The marker flips when a click or submit opened the list
// and when the blocker is destroyed (the list closing by a tap outside, a choice, or the dropdown going
// away), so it tells open from closed; a click that opens nothing (not interactable, say) leaves it alone.
class ToggledDropdown : public Engine::UI::Dropdown {
public:
    static constexpr int kInterfaceLayer = 5;

    std::string TypeName() const override { return "ToggledDropdown"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "ToggledDropdown" || Dropdown::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    Engine::Ref<Engine::UI::Toggle> marker;

    void OnPointerClick(Engine::EventSystems::PointerEventData& eventData) override;
    void OnSubmit(Engine::EventSystems::BaseEventData& eventData) override;

protected:
    Engine::GameObject* CreateBlocker(Engine::UI::Canvas& rootCanvas) override;
    void DestroyBlocker(Engine::GameObject& blocker) override;

private:
    void FlipMarker();
};
