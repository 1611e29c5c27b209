// The restart screen shown while an account switch rebuilds the Lua game.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Widgets.h"

class SwitchAccUIBehavior : public Engine::Component {
public:
    std::string TypeName() const override { return "SwitchAccUIBehavior"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;
    void Start() override;

    // Portrait (preference "ScreenOrientation" non-zero) or landscape layout and reference resolution.
    void SetOrientation();
    void UpdateSliderProgress(float value);
    void UpdateLabelProgress(const std::string& text);

    Engine::Ref<Engine::UI::Slider> sliderProgress;
    Engine::Ref<Engine::UI::Text> labelProgress;
    Engine::Ref<Engine::GameObject> cameraObj;
    Engine::Ref<Engine::GameObject> canvasObj;
    Engine::Ref<Engine::GameObject> panel_hor;
    Engine::Ref<Engine::GameObject> panel_ver;
};
