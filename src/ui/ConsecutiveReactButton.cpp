// The held button's repeat.
#include "ui/ConsecutiveReactButton.h"

#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/Time.h"

// Repeats onClick from Update for as long as the pointer is held inside the button. OnPointerDown
// arms the repeat and OnPointerExit disarms it, so sliding back in does not resume it without a
// new press. The clock is a replaceable function and defaults to real time since startup.
ConsecutiveReactButton::ConsecutiveReactButton() : _clock(&Engine::Time::realtimeSinceStartup) {}

void ConsecutiveReactButton::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    Button::Deserialize(fields, context);
    context.Read(fields, "reactOnce", reactOnce);
    context.Read(fields, "reactInterval", reactInterval);
}
void ConsecutiveReactButton::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    Button::Serialize(f, ctx);
    ctx.Write(f, "reactOnce", reactOnce);
    ctx.Write(f, "reactInterval", reactInterval);
}

void ConsecutiveReactButton::OnPointerDown(Engine::EventSystems::PointerEventData& eventData) {
    Button::OnPointerDown(eventData);
    _isReacted = false;
    _isInsideBtn = true;
    onPointerDown.Invoke();
}

void ConsecutiveReactButton::OnPointerUp(Engine::EventSystems::PointerEventData& eventData) {
    Button::OnPointerUp(eventData);
    onPointerUp.Invoke();
}

void ConsecutiveReactButton::OnPointerExit(Engine::EventSystems::PointerEventData& eventData) {
    Button::OnPointerExit(eventData);
    _isReacted = false;
    _isInsideBtn = false;
    onPointerExit.Invoke();
}

void ConsecutiveReactButton::OnPointerClick(Engine::EventSystems::PointerEventData& eventData) {
    // A press released before Update could react still clicks once here; after a reaction, the
    // release adds nothing.
    if (_isInsideBtn && !_isReacted) Button::OnPointerClick(eventData);
}

void ConsecutiveReactButton::Update() {
    if (!_isInsideBtn || !isPointerDown() || !IsInteractable() || (reactOnce && _isReacted)) return;
    const double now = _clock();
    // The last reaction time is kept between presses. With an interval of 0.1 and a reaction at
    // 5.0, a frame at 5.05 waits and one at 5.2 fires.
    if (now - _lastReactTime <= reactInterval) return;
    _isReacted = true;
    _lastReactTime = now;
    onClick.Invoke();
}
