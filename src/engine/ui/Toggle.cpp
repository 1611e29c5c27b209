// Toggle state, its group's one-on rule, and the check mark shown or hidden.
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/SceneEnums.h"
#include "engine/ui/Widgets.h"

namespace Engine::UI {

using EventSystems::PointerEventData;

namespace {
// Toggle state changes run through Set, which writes the new state, lets the group overrule or
// switch off others, updates the graphic's alpha and then tells listeners. The group and its
// toggles call each other, so the order inside Set is what makes the one-on rule work. A toggle is
// in its group's list only between enabling and disabling, and just the listed toggles count for
// the rule. Loading bypasses Set, and the group's Start repairs whatever combination was saved.
const EnumNames<Toggle::ToggleTransition> kToggleTransitions = {{"None", Toggle::ToggleTransition::None},
                                                                {"Fade", Toggle::ToggleTransition::Fade}};
}

void Toggle::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    Selectable::Deserialize(f, ctx);
    ReadEnum(f, "toggleTransition", kToggleTransitions, toggleTransition);
    ctx.ReadComponent(f, "graphic", graphic);
    Ref<ToggleGroup> group;
    // Reading into a local keeps the present group unless ReadComponent reports success. The
    // toggle is not listed here; OnEnable does that.
    if (ctx.ReadComponent(f, "group", group)) _group = group;
    ctx.Read(f, "isOn", _isOn);  // the state as saved: no listener hears it, the group settles at Start
    ShowGraphic();
}
void Toggle::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    Selectable::Serialize(f, ctx);
    f["toggleTransition"] = EnumName(kToggleTransitions, toggleTransition);
    ctx.WriteComponent(f, "graphic", graphic);
    ctx.WriteComponent(f, "group", _group);
    ctx.Write(f, "isOn", _isOn);
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = _group.get()) {
        g->RegisterToggle(*this);
        _inGroupList = true;
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = _group.get(); g && _inGroupList) g->UnregisterToggle(*this);
    _inGroupList = false;
}

void Toggle::Start() {
    ShowGraphic();
}

// An inactive toggle only remembers the group and is listed by OnEnable later. The old group is
// left before _group is overwritten, since afterwards it could no longer be reached.
void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = _group.get(); old && _inGroupList) old->UnregisterToggle(*this);
    _inGroupList = false;
    _group = group;
    if (group && isActiveAndEnabled()) {
        group->RegisterToggle(*this);
        _inGroupList = true;
        // Joining a group while on turns the others off.
        if (_isOn) group->NotifyToggleOn(*this);
    }
}

void Toggle::Set(bool on, bool notify) {
    if (_isOn == on) return;
    // Written before the group is asked, because AnyTogglesOn must see the new state. With A on,
    // turning B on makes the group turn A off, and A may go off because B already counts as on.
    _isOn = on;
    ToggleGroup* g = _group.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // The last toggle on stays on unless the group allows all off.
        if (_isOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            _isOn = true;
            g->NotifyToggleOn(*this, notify);
        }
    }
    ShowGraphic();
    // When the group put the state back, _isOn differs from `on` and no listener is called:
    // switching off the only toggle that is on ends with it still on and silent.
    if (notify && _isOn == on) onValueChanged.Invoke(_isOn);
}

void Toggle::InternalToggle() {
    // Only user input is held back here; SetIsOn from code still works on a toggle that is not
    // interactable.
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!_isOn);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    InternalToggle();
}

void Toggle::OnSubmit(EventSystems::BaseEventData&) {
    InternalToggle();
}

void Toggle::ShowGraphic() {
    // Uses the renderer's alpha, so the graphic's own colour is left as it was set.
    if (Graphic* g = graphic.get()) g->rendererAlpha = _isOn ? 1.0f : 0.0f;
}

void ToggleGroup::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "allowSwitchOff", allowSwitchOff);
}
void ToggleGroup::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "allowSwitchOff", allowSwitchOff);
}

void ToggleGroup::Start() {
    EnsureValidState();
}

bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (const Ref<Toggle>& ref : _toggles)
        if (Toggle* t = ref.get(); t && t->isOn()) on.push_back(t);
    return on;
}

// `toggle` must already be on and listed. Otherwise, without allowSwitchOff, the last of the
// others would find none on and switch itself back on.
void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    // A copy: a listener may move toggles between groups.
    std::vector<Ref<Toggle>> toggles = _toggles;
    for (const Ref<Toggle>& ref : toggles) {
        Toggle* t = ref.get();
        if (!t || t == &toggle) continue;
        if (notify)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool allowed = allowSwitchOff;
    allowSwitchOff = true;  // so the last one may go off too
    std::vector<Ref<Toggle>> toggles = _toggles;
    for (const Ref<Toggle>& ref : toggles)
        if (Toggle* t = ref.get()) t->Set(false, notify);
    // The group may now have none on even though its rule forbids it; that lasts until a toggle is
    // turned on or EnsureValidState runs.
    allowSwitchOff = allowed;
}

void ToggleGroup::EnsureValidState() {
    // Dead references go first, so that front() below can be dereferenced.
    std::erase_if(_toggles, [](const Ref<Toggle>& t) { return !t; });
    std::vector<Toggle*> on = ActiveToggles();
    if (!allowSwitchOff && on.empty() && !_toggles.empty()) {
        Toggle& first = *_toggles.front();
        first.SetIsOn(true);
        NotifyToggleOn(first);
        return;
    }
    // Starts at 1 to keep the first: with A, C and D on, C and D go off. This applies even when
    // allowSwitchOff is set.
    for (size_t i = 1; i < on.size(); ++i) on[i]->SetIsOn(false);
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    for (const Ref<Toggle>& t : _toggles)
        if (t.get() == &toggle) return;
    _toggles.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    // Also drops references that have become null.
    std::erase_if(_toggles, [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
}

size_t ToggleGroup::toggleCount() const {
    size_t n = 0;
    for (const Ref<Toggle>& t : _toggles) n += t ? 1 : 0;
    return n;
}

}  // namespace Engine::UI
