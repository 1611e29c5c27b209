// Curve evaluation: cubic Hermite segments between sorted keys.
#include "engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Engine {

// Holds keys in strictly rising order of finite times and computes the cubic between the two keys
// around a time. SetKeys and AddKey both keep that order, and Evaluate relies on it for its binary
// search and for a span that is never zero. The factories only choose values and slopes, then go
// through the same constructor.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    _keys.clear();
    for (const Keyframe& k : keys) {
        if (!std::isfinite(k.time)) continue;  // a key at no time cannot be placed
        // The sort is stable, so the last key given for a time wins: (1, 5) then (1, 7) leaves the
        // value 7.
        if (!_keys.empty() && _keys.back().time == k.time)
            _keys.back() = k;
        else
            _keys.push_back(k);
    }
}

int AnimationCurve::AddKey(float time, float value) {
    return AddKey(Keyframe{time, value, 0, 0});
}

int AnimationCurve::AddKey(const Keyframe& key) {
    if (!std::isfinite(key.time)) return -1;
    auto at = std::lower_bound(_keys.begin(), _keys.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    // Unlike SetKeys, a key at a taken time is refused and the existing one stays.
    if (at != _keys.end() && at->time == key.time) return -1;
    const auto index = at - _keys.begin();  // before the insert, which may move the keys
    _keys.insert(at, key);
    return static_cast<int>(index);
}

void AnimationCurve::RemoveKey(int index) {
    if (index >= 0 && index < length()) _keys.erase(_keys.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0;
    if (!std::isfinite(time) || time <= _keys.front().time) return _keys.front().value;
    if (time >= _keys.back().time) return _keys.back().value;
    // Finds the first key after `time`. The returns above rule out both ends, so `next` and the
    // key before it exist.
    auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    float span = b.time - a.time;
    // An infinite slope is a step: the segment holds the key's value until the next key.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    float u = (time - a.time) / span;
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1;
    float h10 = u3 - 2 * u2 + u;
    float h01 = -2 * u3 + 3 * u2;
    float h11 = u3 - u2;
    // Slopes are per unit of time, and the span converts them to the 0 to 1 range of u. Keys (0,
    // 0) and (2, 10) with slopes of 5 give at time 1: 0.5 * 10 + 0.125 * 10 - 0.125 * 10 = 5.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero below; the single key keeps valueStart.
    if (timeStart == timeEnd) return AnimationCurve({{timeStart, valueStart, 0, 0}});
    float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}});
}

// Flat slopes at both ends leave 3u² - 2u³ of the change: a quarter of the way through the time,
// about 0.156 of it is done.
AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({{timeStart, value, 0, 0}, {timeEnd, value, 0, 0}});
}

}  // namespace Engine
