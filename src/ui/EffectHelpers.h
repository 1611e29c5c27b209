// Small effect helpers scenes carry: a slider's value as text, sorting by height on the screen, a steady
// turn, a camera shake, and two that do nothing in a running game (an iPad marker, an editor cube).
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

namespace Engine {
class Animation;
class MeshRenderer;
namespace UI {
class Text;
}
}  // namespace Engine

class SliderText : public Engine::Component {
public:
    SliderText();
    std::string TypeName() const override { return "SliderText"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;
    Engine::Ref<Engine::UI::Text> text;
    // The value rounded down, without decimals (2.9 gives "2", -0.5 gives "-1"); NaN gives "0", values
    // beyond a 32-bit integer are clamped to it.
    void SetSliderText(float value);
    static std::string Format(float value);
};

class SortingOrderDynamitor : public Engine::Component {
public:
    std::string TypeName() const override { return "SortingOrderDynamitor"; }
    Engine::Ref<Engine::MeshRenderer> mr;
    void Start() override;
    // After the frame's updates: the order is minus the world height with its fraction dropped.
    void LateUpdate() override;
    static int OrderFor(float worldY);
};

class Rotate : public Engine::Component {
public:
    std::string TypeName() const override { return "Rotate"; }
    Engine::Vector3 angle;
    void Start() override;
    void Update() override;  // 100 degrees a second about the vertical axis
};

class CameraAnimationManager : public Engine::Component {
public:
    CameraAnimationManager();
    std::string TypeName() const override { return "CameraAnimationManager"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;
    Engine::Ref<Engine::GameObject> m_cameraObj;
    Engine::Ref<Engine::Animation> m_cameraShakeAni;
    void Start() override;
    void ShakeCamera();  // plays the player's default clip, when there is a player
};

class IPadFit : public Engine::Component {
public:
    std::string TypeName() const override { return "IPadFit"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;
    Engine::Ref<Engine::RectTransform> target;
};

class IpadFitMgr : public Engine::Component {
public:
    std::string TypeName() const override { return "IpadFitMgr"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;
    Engine::Ref<Engine::GameObject> zhedang_up;
    Engine::Ref<Engine::GameObject> zhedang_down;
    void Awake() override;  // hides both cover bars
    static bool IsIpad() { return false; }
};

// An editor aid: draws nothing in a running game.
class CubeClass : public Engine::Component {
public:
    std::string TypeName() const override { return "CubeClass"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;
    float size = 5;
    Engine::Color color{0, 0, 1, 1};
};
