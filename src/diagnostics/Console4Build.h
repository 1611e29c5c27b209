// Console4Build: the on-screen log console testers open with the back key or a shake of the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/CatchedLogs.h"
#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Math.h"

// Collects every log message while enabled (shown or not) and draws them in a draggable window in the
// immediate-mode interface pass; it never writes to disk (the log file is LogManager's).
class Console4Build : public Engine::Component {
public:
    Console4Build();
    std::string TypeName() const override { return "Console4Build"; }

    bool isLimitedCount = true;
    int32_t numMaxCount = 300;
    Engine::KeyCode switchKeyCode = Engine::KeyCode::Escape;
    bool isEnabledByShakeDevice = true;
    float shakeMagnitude = 3;  // on the squared length of the acceleration, in units of gravity

    static constexpr int32_t _kMargin = 20;
    static constexpr int kWindowId = 123456;
    static constexpr int kMessageFontSize = 26;
    static constexpr float kToolbarHeight = 40;
    static constexpr float kScrollBarWidth = 40;
    // The text colour of each kind of message.
    static Engine::Color ColorOf(Engine::LogType type);

    // The log event's listener: appends the message and trims the list. A message logged while the
    // interface pass runs joins the list after the pass, never in the middle of drawing it.
    void HandleLog(const std::string& message, const std::string& stackTrace, Engine::LogType type);

    const CatchedLogs& catchedLogs() const { return _catchedLogs; }
    bool isVisible() const { return _isVisible; }
    bool isCollapse() const { return _isCollapse; }
    void SetCollapse(bool collapse) { _isCollapse = collapse; }
    // Empties the list (the toolbar's "Clear").
    void Clear() { _catchedLogs.Clear(); }
    const Engine::Rect& windowRect() const { return _windowRect; }
    Engine::Vector2 scrollPosition() const { return _scrollPosition; }
    // The rows the last pass drew (those in sight).
    size_t rowsDrawn() const { return _rowsDrawn; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnGUI() override;
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

private:
    void Append(Build_Log_Type entry);
    void JoinWaiting();
    void DrawContents();

    CatchedLogs _catchedLogs;
    std::vector<Build_Log_Type> _waiting;  // logged during the interface pass
    bool _isVisible = false;
    Engine::Vector2 _scrollPosition;
    bool _isCollapse = false;
    Engine::Rect _windowRect;
    Engine::Events::ListenerId _listener{};
    bool _listening = false;
    size_t _rowsDrawn = 0;
};
