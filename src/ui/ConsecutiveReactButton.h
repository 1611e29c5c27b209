// A button that repeats its click while held: once in the first frame of the press, then every
// reactInterval real seconds (once per press with reactOnce); the click on release is swallowed.
#pragma once

#include <functional>
#include <string>

#include "engine/Event.h"
#include "engine/ui/Button.h"

class ConsecutiveReactButton : public Engine::UI::Button {
public:
    ConsecutiveReactButton();
    std::string TypeName() const override { return "ConsecutiveReactButton"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "ConsecutiveReactButton" || Button::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    Engine::Events::Event<> onPointerDown;
    Engine::Events::Event<> onPointerUp;
    Engine::Events::Event<> onPointerExit;
    bool reactOnce = false;
    float reactInterval = 0.1f;

    void OnPointerDown(Engine::EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(Engine::EventSystems::PointerEventData& eventData) override;
    void OnPointerExit(Engine::EventSystems::PointerEventData& eventData) override;
    void OnPointerClick(Engine::EventSystems::PointerEventData& eventData) override;
    void Update() override;

    // Seconds since the application started; tests inject their own clock.
    void SetClock(std::function<double()> clock) { _clock = std::move(clock); }

private:
    bool _isReacted = false;
    bool _isInsideBtn = false;
    double _lastReactTime = 0;
    std::function<double()> _clock;
};
