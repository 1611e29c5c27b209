// Playing animation clips: sampling curves onto properties and sending the clip's events.
#include "engine/Animation.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/CurveJson.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Message.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/SceneSaveContext.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Widgets.h"

namespace Engine {

// Advances one clip at a time by game time, writes its curve values to properties of the object
// and its descendants, and sends its timed events as messages to the object. Clips enter through
// AddClip, which sorts their events and keeps one clip per name; Deserialize feeds it the clips
// that ClipFromJson parses. Play selects a clip by name and applies its start, then Update moves
// _time on and chooses the place in the clip by wrap mode. _playing is an index into _clips, and
// event handlers may change it in the middle of an Update.
float AnimationClip::length() const {
    float end = 0;
    for (const auto& binding : curves) end = std::max(end, binding.curve.Duration());
    for (const auto& event : events) end = std::max(end, event.time);
    return end;
}

void Animation::AddClip(AnimationClip added) {
    // The sort is stable, so events of equal time are sent in the order they were given.
    std::stable_sort(added.events.begin(), added.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    for (auto& existing : _clips)
        if (existing.name == added.name) {
            // Replacing in place keeps the indices valid: if this clip is playing, _playing still
            // names its slot and the new content carries on from the current _time.
            existing = std::move(added);
            return;
        }
    _clips.push_back(std::move(added));
}

// The pointer leads into _clips; do not hold it across an AddClip, which may move the clips.
const AnimationClip* Animation::GetClip(const std::string& name) const {
    for (const auto& c : _clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool Animation::Play() {
    return Play(clip);
}

bool Animation::Play(const std::string& name) {
    for (size_t i = 0; i < _clips.size(); ++i)
        if (_clips[i].name == name) {
            // The state is set before the events go out, so a handler already sees this clip as
            // playing and can stop it or start another.
            _playing = i;
            _time = 0;
            Sample(_clips[i], 0);
            // Sends the events at exactly time 0. Update's first range leaves out its start and
            // would miss them.
            FireEvents(_clips[i], 0, 0, true);
            return true;
        }
    // An unknown name leaves the clip that is playing untouched.
    return false;
}

void Animation::Stop() {
    _playing.reset();
    _time = 0;
}

bool Animation::IsPlaying(const std::string& name) const {
    return _playing && _clips[*_playing].name == name;
}

void Animation::Start() {
    // A clip started before Start ran is not begun again.
    if (playAutomatically && !clip.empty() && !_playing) Play();
}

void Animation::Update() {
    if (!_playing) return;
    const size_t index = *_playing;
    const AnimationClip& c = _clips[index];
    const float length = c.length();
    const float from = _time;
    _time += static_cast<float>(Time::deltaTime());
    if (c.wrapMode == WrapMode::Once && _time >= length) {
        // The end is sampled exactly, however far the step overshot it: with length 1, a step from
        // 0.9 to 1.2 samples at 1 and sends the events after 0.9 up to 1.
        Sample(c, length);
        FireEvents(c, from, length, false);
        // A handler may have switched to another clip, which has to keep playing.
        if (_playing == index) Stop();
        return;
    }
    // A clip of no length would make the fmod calls below return NaN.
    if (length <= 0) {
        Sample(c, 0);
        return;
    }
    float clipTime = _time;
    if (c.wrapMode == WrapMode::Loop) {
        // Events between the old and new place, across the wrap when there is one.
        float wrapped = std::fmod(_time, length);
        // A higher count of completed passes means the step wrapped. With length 2, a step from
        // 1.5 to 2.5 sends the events after 1.5 up to 2, then those from 0 to 0.5, with 0 included
        // because the new pass starts there.
        if (std::floor(_time / length) > std::floor(from / length)) {
            FireEvents(c, std::fmod(from, length), length, false);
            FireEvents(c, 0, wrapped, true);
        } else {
            FireEvents(c, std::fmod(from, length), wrapped, false);
        }
        clipTime = wrapped;
    } else if (c.wrapMode == WrapMode::PingPong) {
        // One cycle is the way there and back: with length 2, a _time of 3 gives cycle 3 and clip
        // time 4 - 3 = 1.
        float cycle = std::fmod(_time, 2 * length);
        clipTime = cycle <= length ? cycle : 2 * length - cycle;
    } else {  // ClampForever: holds the last frame and keeps playing
        // Both ends are clamped, so once the clip is past its end the range is empty and the last
        // events are not sent again.
        FireEvents(c, std::min(from, length), std::min(_time, length), false);
        clipTime = std::min(_time, length);
    }
    if (_playing == index) Sample(c, clipTime);
}

void Animation::FireEvents(const AnimationClip& c, float from, float to, bool includeFrom) {
    // Copies: a handler may add clips or destroy the object.
    std::vector<AnimationEvent> due;
    // The start is normally left out so that adjoining steps share no event: one at 0.2 belongs to
    // the step from 0.1 to 0.2, not to the step from 0.2 to 0.3.
    for (const auto& e : c.events)
        if ((includeFrom ? e.time >= from : e.time > from) && e.time <= to) due.push_back(e);
    Ref<GameObject> self = &gameObject();
    for (const auto& e : due) {
        // Checked before each message, since the one before may have destroyed the object; the
        // remaining events are then dropped.
        if (!self) return;
        SendMessage(self.get(), e.functionName, MessageArg(e.stringParameter),
                    SendMessageOptions::DontRequireReceiver);
    }
}

namespace {

// Null for anything but an axis letter, which the caller takes as "change nothing".
float* Axis(Vector3& v, char axis) {
    return axis == 'x' ? &v.x : axis == 'y' ? &v.y : axis == 'z' ? &v.z : nullptr;
}
float* Axis(Vector2& v, char axis) {
    return axis == 'x' ? &v.x : axis == 'y' ? &v.y : nullptr;
}

void Apply(Transform& target, const std::string& property, float value) {
    const auto dot = property.find('.');
    const std::string field = property.substr(0, dot);
    // The axis must be the single character after the dot: "localScale.x" gives 'x', while
    // "localScale" and "localScale.xy" give '\0', which matches no axis.
    const char axis = dot == std::string::npos || dot + 2 != property.size() ? '\0' : property[dot + 1];
    // Null on a plain transform, where anchoredPosition and sizeDelta curves therefore have no
    // effect.
    auto* rect = dynamic_cast<RectTransform*>(&target);
    // One axis of a placement field: read it, change the axis, write it back through its setter.
    auto write = [&](auto get, auto set) {
        auto v = get();
        if (float* slot = Axis(v, axis)) {
            *slot = value;
            set(v);
        }
    };
    if (field == "localPosition")
        write([&] { return target.localPosition(); }, [&](Vector3 v) { target.SetLocalPosition(v); });
    else if (field == "localEulerAngles")
        write([&] { return target.localEulerAngles(); }, [&](Vector3 v) { target.SetLocalEulerAngles(v); });
    else if (field == "localScale")
        write([&] { return target.localScale(); }, [&](Vector3 v) { target.SetLocalScale(v); });
    else if (field == "anchoredPosition" && rect)
        write([&] { return rect->anchoredPosition(); }, [&](Vector2 v) { rect->SetAnchoredPosition(v); });
    else if (field == "sizeDelta" && rect)
        write([&] { return rect->sizeDelta(); }, [&](Vector2 v) { rect->SetSizeDelta(v); });
    else if (property == "alpha") {
        if (auto* graphic = target.gameObject().GetComponent<UI::Graphic>()) graphic->color.a = value;
    }
}

}  // namespace

void Animation::Sample(const AnimationClip& c, float clipTime) {
    for (const auto& binding : c.curves) {
        // The path is looked up at every sample. A curve whose path finds nothing is skipped and
        // the others still apply.
        Transform* target = binding.path.empty() ? &transform() : transform().Find(binding.path);
        if (target) Apply(*target, binding.property, binding.curve.Evaluate(clipTime));
    }
}

AnimationClip ClipFromJson(const nlohmann::json& j) {
    if (!j.is_object()) throw std::invalid_argument("an animation clip is an object");
    AnimationClip c;
    c.name = j.value("name", std::string());
    const std::string wrap = j.value("wrapMode", std::string("Once"));
    // "Default" is accepted as another word for Once, so ClipToJson writes it back as "Once".
    if (wrap == "Once" || wrap == "Default")
        c.wrapMode = WrapMode::Once;
    else if (wrap == "Loop")
        c.wrapMode = WrapMode::Loop;
    else if (wrap == "PingPong")
        c.wrapMode = WrapMode::PingPong;
    else if (wrap == "ClampForever")
        c.wrapMode = WrapMode::ClampForever;
    else
        throw std::invalid_argument("clip " + c.name + ": unknown wrapMode " + wrap);
    for (const auto& curve : j.value("curves", nlohmann::json::array())) {
        if (!curve.is_object() || !curve.contains("property") || !curve["property"].is_string())
            throw std::invalid_argument("clip " + c.name + ": a curve needs a property");
        c.curves.push_back({curve.value("path", std::string()), curve["property"].get<std::string>(),
                            CurveFromJson(curve.value("keys", nlohmann::json::array()))});
    }
    for (const auto& event : j.value("events", nlohmann::json::array())) {
        if (!event.is_object() || !event.contains("function") || !event["function"].is_string())
            throw std::invalid_argument("clip " + c.name + ": an event needs a function");
        c.events.push_back({event.value("time", 0.0f), event["function"].get<std::string>(),
                            event.value("parameter", std::string())});
    }
    return c;
}

nlohmann::json ClipToJson(const AnimationClip& c) {
    // Indexed by the enum's value: the order must match WrapMode.
    const char* wraps[] = {"Once", "Loop", "PingPong", "ClampForever"};
    nlohmann::json curves = nlohmann::json::array();
    for (const auto& b : c.curves)
        curves.push_back({{"path", b.path}, {"property", b.property}, {"keys", CurveToJson(b.curve)}});
    nlohmann::json events = nlohmann::json::array();
    for (const auto& e : c.events)
        events.push_back({{"time", e.time}, {"function", e.functionName}, {"parameter", e.stringParameter}});
    return {{"name", c.name},
            {"wrapMode", wraps[static_cast<int>(c.wrapMode)]},
            {"curves", std::move(curves)},
            {"events", std::move(events)}};
}

void Animation::Deserialize(const nlohmann::json& fields, SceneLoadContext& context) {
    Component::Deserialize(fields, context);
    context.Read(fields, "clip", clip);
    context.Read(fields, "playAutomatically", playAutomatically);
    if (!fields.contains("clips")) return;
    if (!fields["clips"].is_array())
        throw SceneError("Animation on \"" + name() + "\": clips is not an array");
    try {
        // Clips are added one by one, so those before a faulty entry stay added when it throws.
        for (const auto& c : fields["clips"]) AddClip(ClipFromJson(c));
    } catch (const std::invalid_argument& e) {
        throw SceneError("Animation on \"" + name() + "\": " + e.what());
    }
}
void Animation::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "clip", clip);
    ctx.Write(f, "playAutomatically", playAutomatically);
    nlohmann::json clips = nlohmann::json::array();
    for (const AnimationClip& c : _clips) clips.push_back(ClipToJson(c));
    f["clips"] = std::move(clips);
}

}  // namespace Engine
