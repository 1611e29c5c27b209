// Key interpolation and the application of one animation's timelines to a skeleton.
#include "engine/rig/Sampling.h"

#include <algorithm>

namespace Engine::Rig {
namespace {

// Turns an animation and a time into local bone poses and slot colours. For each timeline, Around
// picks the two keys to blend and the fraction between them, Lerp blends them, and ApplyAnimation
// combines the result with the setup pose. World transforms are left as they were, so
// UpdateWorldTransform has to follow before they are read.
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// The two keys around `time` and how far between them it lies (both the same key outside the keys).
template <class Key>
void Around(const std::vector<Key>& keys, float time, const Key*& from, const Key*& to, float& t) {
    // Needs at least one key, in time order. With keys at 0, 1 and 3 and time 2, the first later
    // key is the one at 3, so t is (2 - 1) / (3 - 1) = 0.5.
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float value, const Key& key) { return value < key.time; });
    if (after == keys.begin()) {
        from = to = &keys.front();
        t = 0;
    } else if (after == keys.end()) {
        from = to = &keys.back();
        t = 0;
    } else {
        from = &*(after - 1);
        to = &*after;
        const float span = to->time - from->time;
        t = span > 0 ? (time - from->time) / span : 1;
    }
}

}  // namespace

void ApplyAnimation(const RigAnimation& animation, float time, Skeleton& skeleton) {
    const RigData& data = skeleton.data();
    for (const BoneTimeline& timeline : animation.bones) {
        Bone& bone = skeleton.bones()[timeline.bone];
        const BoneData& setup = data.bones[timeline.bone];
        float t = 0;
        if (!timeline.translate.empty()) {
            const VectorKey *from, *to;
            Around(timeline.translate, time, from, to, t);
            // Built from the setup value, not the bone's current one, so applying the animation
            // twice does not add up.
            bone.x = setup.x + Lerp(from->x, to->x, t);
            bone.y = setup.y + Lerp(from->y, to->y, t);
        }
        if (!timeline.rotate.empty()) {
            const AngleKey *from, *to;
            Around(timeline.rotate, time, from, to, t);
            // Angles blend as plain numbers, not the shorter way round: from 350 to 10 the
            // midpoint is 180.
            bone.rotation = setup.rotation + Lerp(from->angle, to->angle, t);
        }
        if (!timeline.scale.empty()) {
            const VectorKey *from, *to;
            Around(timeline.scale, time, from, to, t);
            bone.scaleX = setup.scaleX * Lerp(from->x, to->x, t);
            bone.scaleY = setup.scaleY * Lerp(from->y, to->y, t);
        }
    }
    for (const SlotTimeline& timeline : animation.slots) {
        if (timeline.color.empty()) continue;
        const ColorKey *from, *to;
        float t = 0;
        Around(timeline.color, time, from, to, t);
        skeleton.slots()[timeline.slot].color = {
            Lerp(from->color.r, to->color.r, t), Lerp(from->color.g, to->color.g, t),
            Lerp(from->color.b, to->color.b, t), Lerp(from->color.a, to->color.a, t)};
    }
}

}  // namespace Engine::Rig
