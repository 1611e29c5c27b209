// Popping in, staying, drifting and fading, and stacking the floating entries.
#include "ui/FloatingStack.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/CurveJson.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/SceneSaveContext.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Widgets.h"

namespace UI {

// Runs a pool of graphics through pop-in, hold, drift and fade. AddEntry takes a finished entry or
// makes a new one, stamps it with the clock and keeps the live list sorted by movement start.
// Update evaluates the curves for each live entry, moves finished ones to the unused list and ends
// with Layout, which turns the offsets and scales just computed into positions. The default curves
// grow an entry to full size in 0.25 s, fade it within 1 s of the end of its stay and drift it 40
// units over 3 s.
FloatingStack::FloatingStack()
    : XOffsetCurve({{0, 0, 0, 0}, {3, 40, 0, 0}}),
      YOffsetCurve({{0, 0, 0, 0}, {3, 40, 0, 0}}),
      AlphaCurve({{0, 1, 0, 0}, {1, 0, 0, 0}}),
      ScaleCurve({{0, 0, 0, 0}, {0.25f, 1, 0, 0}}),
      _clock(&Engine::Time::realtimeSinceStartup) {}

float FloatingStack::Now() const {
    return static_cast<float>(_clock());
}

void FloatingStack::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    context.Read(fields, "Width", Width);
    context.Read(fields, "Height", Height);
    context.Read(fields, "Offset", Offset);
    const std::pair<const char*, Engine::AnimationCurve*> curves[] = {{"XOffsetCurve", &XOffsetCurve},
                                                                      {"YOffsetCurve", &YOffsetCurve},
                                                                      {"AlphaCurve", &AlphaCurve},
                                                                      {"ScaleCurve", &ScaleCurve}};
    for (auto [key, curve] : curves) {
        // A curve absent from the scene keeps its current keys.
        if (!fields.contains(key)) continue;
        try {
            *curve = Engine::CurveFromJson(fields[key]);
        } catch (const std::invalid_argument& e) {
            // Rethrown with the component, object and field names, so that a bad curve can be
            // found in the scene.
            throw Engine::SceneError(TypeName() + " on \"" + name() + "\": " + key + ": " + e.what());
        }
    }
}
void FloatingStack::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.Write(f, "Width", Width);
    ctx.Write(f, "Height", Height);
    ctx.Write(f, "Offset", Offset);
    f["XOffsetCurve"] = Engine::CurveToJson(XOffsetCurve);
    f["YOffsetCurve"] = Engine::CurveToJson(YOffsetCurve);
    f["AlphaCurve"] = Engine::CurveToJson(AlphaCurve);
    f["ScaleCurve"] = Engine::CurveToJson(ScaleCurve);
}

FloatingStack::Entry& FloatingStack::ObtainEntry(float now) {
    if (!_unused.empty()) {
        // Copied out before pop_back destroys the original. Stay still holds the previous use's
        // value until AddEntry sets it.
        Entry entry = _unused.back();
        _unused.pop_back();
        entry.Time = now;
        entry.XOffset = entry.YOffset = 0;
        _list.push_back(entry);
        return _list.back();
    }
    Engine::GameObject& holder = Engine::GameObject::Create(std::to_string(_counter), &gameObject(), true);
    Engine::UI::Graphic& graphic = MakeGraphic(holder);
    holder.rectTransform()->SetSizeDelta({Width, Height});
    // Nearly zero, the same floor Update uses, so a new graphic does not flash at full size before
    // its first update.
    holder.transform().SetLocalScale({0.001f, 0.001f, 0.001f});
    _list.push_back(Entry{now, 0, 0, 0, &graphic});
    // Counts graphics made, not entries added, so reuse leaves the child names alone.
    ++_counter;
    return _list.back();
}

Engine::UI::Graphic* FloatingStack::AddEntry(Engine::Color c, float stayDuration) {
    if (!isActiveAndEnabled()) return nullptr;
    Entry& entry = ObtainEntry(Now());
    entry.Stay = stayDuration;
    // The pointer is taken before the sort, after which the entry reference may denote another
    // entry.
    Engine::UI::Graphic* graphic = entry.Image.get();
    if (graphic) graphic->color = c;
    // Sorted by the end of the stay, not by the time of adding: an entry added at 10 with a stay
    // of 5 comes after one added at 12 with a stay of 1. The stable sort keeps ties in their
    // order.
    std::stable_sort(_list.begin(), _list.end(),
                     [](const Entry& a, const Entry& b) { return a.MovementStart() < b.MovementStart(); });
    return graphic;
}

void FloatingStack::Update() {
    const float now = Now();
    if (!_keysCopied) {
        // The end time comes from the keys as they are at the first update; an empty curve counts 0.
        _keysCopied = true;
        const std::pair<const char*, const Engine::AnimationCurve*> curves[] = {
            {"XOffsetCurve", &XOffsetCurve},
            {"YOffsetCurve", &YOffsetCurve},
            {"AlphaCurve", &AlphaCurve},
            {"ScaleCurve", &ScaleCurve}};
        std::string empty;
        for (auto [key, curve] : curves) {
            if (curve->keys().empty())
                empty += std::string(empty.empty() ? "" : ", ") + key;
            else
                _endTime = std::max(_endTime, curve->keys().back().time);
        }
        if (!empty.empty())
            Engine::Debug::LogError(TypeName() + " on \"" + name() + "\": curves without keys: " + empty);
    }
    // Walking backwards lets an erase leave the indices still to be visited unchanged.
    for (size_t i = _list.size(); i-- > 0;) {
        Entry& entry = _list[i];
        Engine::UI::Graphic* image = entry.Image.get();
        if (!image) {
            // Destroyed by someone else: dropped at once, never reused.
            _list.erase(_list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Negative during the stay; drift and fade count from its end, while the scale counts from
        // the moment of adding.
        const float t = now - entry.MovementStart();
        entry.XOffset = XOffsetCurve.Evaluate(t);
        entry.YOffset = YOffsetCurve.Evaluate(t);
        image->color.a = AlphaCurve.Evaluate(t);
        const float s = std::max(ScaleCurve.Evaluate(now - entry.Time), 0.001f);
        image->transform().SetLocalScale({s, s, s});
        // With the default curves the end time is 3: an entry added at 10 with a stay of 2 starts
        // moving at 12 and is retired once the clock passes 15.
        if (t > _endTime) {
            _unused.push_back(entry);
            _list.erase(_list.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            // Shows graphics again that OnDisable hid.
            image->SetEnabled(true);
        }
    }
    Layout();
}

void FloatingStack::Layout() {
    float x = 0, y = 0;
    // From the latest movement start, which sits at the base, to the earliest.
    for (size_t i = _list.size(); i-- > 0;) {
        const Entry& entry = _list[i];
        Engine::UI::Graphic* image = entry.Image.get();
        if (!image) continue;
        // An entry sits at its own drift or just past the entries below it, whichever is further.
        // With Offset.y 20, full scale and no drift, the last entry is at 0 and the one before at
        // 20; once that one has drifted 30, it is at 30.
        x = std::max(x, entry.XOffset);
        y = std::max(y, entry.YOffset);
        Engine::Transform& t = image->transform();
        t.SetLocalPosition({x, y, 0});
        // Halves go to the even neighbour (the default rounding mode).
        x += std::nearbyint(t.localScale().x * Offset.x);
        y += std::nearbyint(t.localScale().y * Offset.y);
    }
}

void FloatingStack::OnDisable() {
    for (size_t i = _list.size(); i-- > 0;) {
        // Live entries stay in the list, and their time runs on with the clock while the component
        // is disabled.
        if (Engine::UI::Graphic* image = _list[i].Image.get())
            image->SetEnabled(false);
        else
            _list.erase(_list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace UI
