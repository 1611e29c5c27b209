// The log console: collecting through the log event, showing by key or shake, and its window.
#include "diagnostics/Console4Build.h"

#include <algorithm>
#include <utility>

#include "engine/Application.h"
#include "engine/GuiPass.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/render/Gui.h"
#include "engine/ui/SceneEnums.h"

using Engine::LogType;

namespace {
// Gathers the engine's log messages into a trimmed list and draws them in a window that a key
// press toggles and a shake opens. OnEnable subscribes HandleLog to the log event; it appends each
// message at once, or parks it in _waiting while an interface pass is running, so the list does
// not change under the drawing code. Update and OnGUI both take in the parked messages before
// doing anything else. The settings are loaded and saved with the scene.
const Engine::UI::EnumNames<Engine::KeyCode> kKeyNames = {
    {"None", Engine::KeyCode::None},           {"Escape", Engine::KeyCode::Escape},
    {"Return", Engine::KeyCode::Return},       {"Space", Engine::KeyCode::Space},
    {"Backspace", Engine::KeyCode::Backspace}, {"Mouse0", Engine::KeyCode::Mouse0},
};
}  // namespace

// Fills the screen up to the margin on each side: at 1920 x 1080 with a margin of 20, the window
// is 1880 x 1040.
Console4Build::Console4Build()
    : _windowRect{static_cast<float>(_kMargin), static_cast<float>(_kMargin),
                  static_cast<float>(Engine::Screen::width() - 2 * _kMargin),
                  static_cast<float>(Engine::Screen::height() - 2 * _kMargin)} {}

Engine::Color Console4Build::ColorOf(LogType type) {
    switch (type) {
        case LogType::Error:
        case LogType::Exception:
            return {1, 0, 0, 1};
        case LogType::Warning:
            return {1, 0.92f, 0.016f, 1};  // the engine's yellow
        // Assertions share the white of plain messages; only errors and exceptions are red.
        case LogType::Assert:
        case LogType::Log:
            break;
    }
    return {1, 1, 1, 1};
}

void Console4Build::OnEnable() {
    // A second subscription would list every message twice and overwrite the id needed to remove
    // the first.
    if (_listening) return;
    _listener = Engine::Debug::logMessageReceived().AddListener(
        [this](const std::string& message, const std::string& stackTrace, LogType type) {
            HandleLog(message, stackTrace, type);
        },
        this);
    _listening = true;
}

void Console4Build::OnDisable() {
    if (!_listening) return;
    Engine::Debug::logMessageReceived().RemoveListener(_listener);
    _listening = false;
}

void Console4Build::HandleLog(const std::string& message, const std::string& stackTrace, LogType type) {
    Build_Log_Type entry{message, stackTrace, type};
    if (Engine::GuiPass::Running()) {
        _waiting.push_back(std::move(entry));
        return;
    }
    Append(std::move(entry));
}

void Console4Build::Append(Build_Log_Type entry) {
    _catchedLogs.Add(std::move(entry));
    // A negative maximum counts as 0 and keeps nothing; cast directly, it would become a huge
    // size_t and switch trimming off.
    if (isLimitedCount) _catchedLogs.TrimTo(static_cast<size_t>(std::max(numMaxCount, 0)));
}

void Console4Build::JoinWaiting() {
    if (_waiting.empty()) return;
    // Empties _waiting before appending, so the loop runs over a vector that nothing else can
    // change. Append is called directly because HandleLog would park the entries again during a
    // pass.
    std::vector<Build_Log_Type> waiting = std::exchange(_waiting, {});
    for (Build_Log_Type& entry : waiting) Append(std::move(entry));
}

void Console4Build::Update() {
    JoinWaiting();
    if (Engine::Input::GetKeyDown(switchKeyCode)) _isVisible = !_isVisible;
    // Shaking shows the console and never hides it, also in the frame the key hid it.
    Engine::Vector3 a = Engine::Input::acceleration();
    // The threshold applies to the squared length, which saves a square root: with 3, an
    // acceleration of 1.8 g (3.24) opens the console and 1.7 g (2.89) does not.
    if (isEnabledByShakeDevice && a.x * a.x + a.y * a.y + a.z * a.z > shakeMagnitude) _isVisible = true;
}

void Console4Build::OnGUI() {
    JoinWaiting();
    // Reset before the visibility check, so a hidden console reports no rows drawn.
    _rowsDrawn = 0;
    if (!_isVisible) return;
    // The returned rectangle is kept for the next pass; otherwise a dragged window would jump
    // back.
    _windowRect = Engine::GUI::Window(kWindowId, _windowRect, "Console", [this] { DrawContents(); });
}

void Console4Build::DrawContents() {
    if (Engine::GUI::Button("Clear", kToolbarHeight, "Clear the contents of the console.")) Clear();
    Engine::GUI::SameLine();
    _isCollapse = Engine::GUI::Toggle(_isCollapse, "Collapse", "Hide repeated messages.");
    // One fixed value serves both the row count and the row look-up, since a collapsed index means
    // a different entry in the full list.
    const bool collapse = _isCollapse;
    _scrollPosition = Engine::GUI::ScrollView(
        _scrollPosition, _catchedLogs.RowCount(collapse), kMessageFontSize, kScrollBarWidth, [&](size_t row) {
            const Build_Log_Type& entry = _catchedLogs.Row(row, collapse);
            Engine::GUI::Label(entry.Message, ColorOf(entry.Type),
                               kMessageFontSize);  // as text, not a format
            ++_rowsDrawn;
        });
}

void Console4Build::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    Component::Deserialize(fields, context);
    context.Read(fields, "isLimitedCount", isLimitedCount);
    int max = numMaxCount;
    // Assigned only when the read succeeds, so the current maximum otherwise stays.
    if (context.Read(fields, "numMaxCount", max)) numMaxCount = max;
    Engine::UI::ReadEnum(fields, "switchKeyCode", kKeyNames, switchKeyCode);
    context.Read(fields, "isEnabledByShakeDevice", isEnabledByShakeDevice);
    context.Read(fields, "shakeMagnitude", shakeMagnitude);
}

void Console4Build::Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const {
    Component::Serialize(fields, context);
    context.Write(fields, "isLimitedCount", isLimitedCount);
    context.Write(fields, "numMaxCount", static_cast<int>(numMaxCount));
    // Stored by name from the table that Deserialize also reads with, so renaming an entry there
    // affects scenes already saved.
    fields["switchKeyCode"] = Engine::UI::EnumName(kKeyNames, switchKeyCode);
    context.Write(fields, "isEnabledByShakeDevice", isEnabledByShakeDevice);
    context.Write(fields, "shakeMagnitude", shakeMagnitude);
}
