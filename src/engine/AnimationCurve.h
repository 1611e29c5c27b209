// A curve of keys (time, value, slopes): cubic between keys, held flat outside, 0 when empty.
#pragma once

#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are kept sorted by time (a later key of an equal time replaces the earlier).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // The value at `time`: the first key's value before it, the last key's after it, the cubic Hermite
    // segment with the two keys' slopes between them; 0 for a curve without keys. A non-finite time
    // gives the first key's value.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return _keys; }
    void SetKeys(std::vector<Keyframe> keys);
    // Adds a key with flat slopes; returns its index, or -1 when a key of that time exists already.
    int AddKey(float time, float value);
    int AddKey(const Keyframe& key);
    void RemoveKey(int index);
    int length() const { return static_cast<int>(_keys.size()); }

    // The time of the last key (0 when empty), the span a player of the curve runs.
    float Duration() const { return _keys.empty() ? 0 : _keys.back().time; }

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> _keys;
};

}  // namespace Engine
