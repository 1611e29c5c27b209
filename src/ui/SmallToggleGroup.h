// A fold-out group of small toggles: folding out fades them in one after another while their backgrounds
// slide home together; folding in puts them away at once.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace Engine::UI {
class Toggle;
}

class SmallToggleGroup : public Engine::Component {
public:
    SmallToggleGroup();
    std::string TypeName() const override { return "SmallToggleGroup"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    std::vector<Engine::Ref<Engine::UI::Toggle>> smallToggles;
    float fadeTime = 0.1f;
    float moveTime = 0.1f;

    // Before the first frame: the toggle of each direct child, in child order.
    void Start() override;
    // For a toggle's value change: true folds out, false folds in.
    void OnClickedToggle(bool flag);
    void OnDisable() override;  // deactivates its own object
};
