// ShowFPS: a plain label of real frames over real time, whatever the time scale.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

class ShowFPS : public Engine::Component {
public:
    std::string TypeName() const override { return "ShowFPS"; }

    float _updateInterval = 0.5f;
    float _lastInterval = 0;  // real time of the last measurement
    int32_t _frames = 0;
    float _fps = 0;
    Engine::Rect _rect{0, 300, 200, 200};

    // Real seconds since the start; tests put their own clock in place.
    std::function<double()> realTime;

    void Start() override;
    void Update() override;
    void OnGUI() override;
    // "FPS:12.34"
    std::string Text() const;
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

private:
    double Now() const;
};
