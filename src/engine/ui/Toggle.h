// A toggle (a check box) and the group that keeps at most one of its toggles on.
#pragma once

#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

class Graphic;
class ToggleGroup;

// A click (or the submit key while selected) flips isOn. `graphic` (the check mark) is shown while on and
// hidden while off. In a group, turning one on turns the others off, and one cannot be turned off by
// itself unless the group allows switching all off.
class Toggle : public Selectable,
               public EventSystems::IPointerClickHandler,
               public EventSystems::ISubmitHandler {
public:
    using ToggleEvent = Events::Event<bool>;
    enum class ToggleTransition { None = 0, Fade = 1 };

    std::string TypeName() const override { return "Toggle"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "Toggle" || Selectable::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    bool isOn() const { return _isOn; }
    // Sets the state and tells the listeners of onValueChanged when it changed.
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    ToggleGroup* group() const { return _group.get(); }
    // Leaves the old group and joins the new one (null: none).
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(EventSystems::PointerEventData& eventData) override;
    void OnSubmit(EventSystems::BaseEventData& eventData) override;

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Ref<Graphic> graphic;
    ToggleEvent onValueChanged;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void InternalToggle();
    void ShowGraphic();

    bool _isOn = false;
    Ref<ToggleGroup> _group;
    bool _inGroupList = false;
};

class ToggleGroup : public Component {
public:
    std::string TypeName() const override { return "ToggleGroup"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void Start() override;

    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    // The toggles of the group that are on, in the order they joined.
    std::vector<Toggle*> ActiveToggles() const;
    // Turns every other toggle of the group off (telling their listeners when `notify`).
    void NotifyToggleOn(Toggle& toggle, bool notify = true);
    void SetAllTogglesOff(bool notify = true);
    // Without allowSwitchOff, one toggle must be on: the first when none is, and only the first of several.
    void EnsureValidState();

    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    size_t toggleCount() const;

private:
    std::vector<Ref<Toggle>> _toggles;
};

}  // namespace Engine::UI
