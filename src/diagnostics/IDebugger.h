// IDebugger: an overlay with the memory figures and a frame rate smoothed over half a second of game time.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Component.h"

class IDebugger : public Engine::Component {
public:
    std::string TypeName() const override { return "IDebugger"; }

    std::string _sUserMemory;  // the memory text shown
    std::string _str;          // not shown
    bool OnMemoryGUI = false;  // whether the overlay is drawn
    uint32_t MonoUsedM = 0;    // the Lua heap, in whole decimal megabytes
    uint32_t AllMemory = 0;    // the process heap in use, in whole decimal megabytes
    float _updateInterval = 0.5f;
    float _accum = 0;
    float _frames = 0;
    float _timeleft = 0;
    float _fpsNum = 0;
    std::string _FPS;  // the frame-rate text shown

    static constexpr int kFontSize = 25;

    void Start() override;
    void Update() override;
    void OnGUI() override;
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    // One frame of the smoothed rate: `frameDuration` in game time, `timeScale` the frame's. A frame of no
    // duration (a paused game) is left out: its rate would be a division by zero.
    void StepFrameRate(double frameDuration, double timeScale);
    // Reads the figures (CurrentMemoryFigures) into MonoUsedM, AllMemory and _sUserMemory.
    void UpdateMemory();
};

namespace Diagnostics {
// "12.34": a figure with exactly two decimals (the frame rates' format).
std::string TwoDecimals(double value);
}  // namespace Diagnostics
