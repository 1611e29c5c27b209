// The memory and frame-rate overlay.
#include "diagnostics/IDebugger.h"

#include <cmath>
#include <cstdio>

#include "diagnostics/MemoryFigures.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/Time.h"
#include "engine/render/Gui.h"

// Two jobs run each frame: the memory text is rebuilt, and the frame's rate joins a running sum.
// When the countdown in _timeleft runs out, StepFrameRate turns the sum into a new _FPS text and
// begins again. OnGUI only draws the strings those steps left behind, so the frame-rate line stays
// empty until the first interval ends.
std::string Diagnostics::TwoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void IDebugger::Start() {
    // _timeleft is 0 until this runs, and the first counted frame would then close an interval on
    // its own.
    _timeleft = _updateInterval;
}

void IDebugger::Update() {
    UpdateMemory();
    StepFrameRate(Engine::Time::deltaTime(), Engine::Time::timeScale());
}

void IDebugger::UpdateMemory() {
    constexpr uint64_t kMegabyte = 1000000;
    MemoryFigures figures = CurrentMemoryFigures();
    MonoUsedM = static_cast<uint32_t>(figures.luaHeapBytes / kMegabyte);
    AllMemory = static_cast<uint32_t>(figures.heapInUseBytes / kMegabyte);
    _sUserMemory = "MonoUsed:" + std::to_string(MonoUsedM) + "M\n" +
                   "AllMemory:" + std::to_string(AllMemory) + "M\n" +
                   "UnUsedReserved:" + std::to_string(figures.heapFreeBytes / kMegabyte) + "M\n";
}

void IDebugger::StepFrameRate(double frameDuration, double timeScale) {
    // Written as a negation so that NaN is rejected too; `frameDuration <= 0` would let it
    // through.
    if (!(frameDuration > 0) || !std::isfinite(frameDuration)) return;
    _timeleft -= static_cast<float>(frameDuration);
    // Gives the rate in real time: at scale 2, a frame of 0.04 game seconds counts as 50.
    _accum += static_cast<float>(timeScale / frameDuration);
    _frames += 1;
    if (_timeleft <= 0) {
        // This is the mean of the frames' rates, not frames over elapsed time: at scale 1, frames
        // of 0.1 and 0.5 seconds give (10 + 2) / 2 = 6.
        _fpsNum = _accum / _frames;
        _FPS = "FPS: " + Diagnostics::TwoDecimals(_fpsNum);
        _accum = 0;
        _frames = 0;
        _timeleft = _updateInterval;
    }
}

void IDebugger::OnGUI() {
    if (!OnMemoryGUI) return;
    const Engine::Color white{1, 1, 1, 1};
    Engine::GUI::Label(Engine::Rect{550, 10, 200, 60}, _sUserMemory, white, kFontSize);
    Engine::GUI::Label(Engine::Rect{550, 100, 100, 30}, _FPS, white, kFontSize);
}

void IDebugger::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    Component::Deserialize(fields, context);
    context.Read(fields, "OnMemoryGUI", OnMemoryGUI);
    context.Read(fields, "_updateInterval", _updateInterval);
}

void IDebugger::Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const {
    Component::Serialize(fields, context);
    context.Write(fields, "OnMemoryGUI", OnMemoryGUI);
    context.Write(fields, "_updateInterval", _updateInterval);
}
