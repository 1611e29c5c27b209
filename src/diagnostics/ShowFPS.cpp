// The plain frame-rate label.
#include "diagnostics/ShowFPS.h"

#include <algorithm>

#include "diagnostics/IDebugger.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/SceneSaveContext.h"
#include "engine/Time.h"
#include "engine/render/Gui.h"

// Counts frames and, once more than _updateInterval has passed on the clock, divides the count by
// the time that really passed. Start sets the reference time and must run before the first Update,
// or that measurement would reach back to clock time 0. The label is formatted at each draw from
// the last rate.
double ShowFPS::Now() const {
    return realTime ? realTime() : Engine::Time::realtimeSinceStartup();
}

void ShowFPS::Start() {
    _lastInterval = static_cast<float>(Now());
    _frames = 0;
}

void ShowFPS::Update() {
    ++_frames;
    double now = Now();
    if (now > _lastInterval + _updateInterval) {
        // Divides by the measured time, not by the interval: 31 frames in 0.62 seconds give 50.
        _fps = static_cast<float>(_frames / (now - _lastInterval));
        _frames = 0;
        _lastInterval = static_cast<float>(now);
    }
}

std::string ShowFPS::Text() const {
    return "FPS:" + Diagnostics::TwoDecimals(_fps);
}

void ShowFPS::OnGUI() {
    Engine::GUI::Label(_rect, Text());
}

void ShowFPS::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    Component::Deserialize(fields, context);
    context.Read(fields, "_updateInterval", _updateInterval);
    if (fields.contains("_rect")) {
        const auto& r = fields["_rect"];
        bool numbers = r.is_array() && r.size() == 4 &&
                       std::all_of(r.begin(), r.end(), [](const nlohmann::json& v) { return v.is_number(); });
        // The whole list is checked before any number is converted, so a bad one leaves _rect as
        // it was.
        if (!numbers) throw Engine::SceneError("field _rect: a list of four numbers, x, y, width, height");
        _rect = Engine::Rect{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    }
}

void ShowFPS::Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const {
    Component::Serialize(fields, context);
    context.Write(fields, "_updateInterval", _updateInterval);
    fields["_rect"] = {_rect.x, _rect.y, _rect.width, _rect.height};
}
