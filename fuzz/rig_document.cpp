// libFuzzer target: outside bytes read as a rig document are refused with a RigDataError or read into data
// whose indices all hold (parents first, slots and timelines on real bones and slots, keys in time order),
// which a skeleton and an animation state then pose and play without a fault.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/rig/AnimationState.h"
#include "engine/rig/RigData.h"
#include "engine/rig/Skeleton.h"

using namespace Engine::Rig;
using json = nlohmann::json;

namespace {

// Compares each key with the one before it, so equal times pass and only a step back in time
// traps. A list of no keys or one key has no pair to compare and passes.
template <class Key>
void CheckKeys(const std::vector<Key>& keys) {
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time) __builtin_trap();
}

void CheckAndPlay(const RigData& read) {
    const int bones = static_cast<int>(read.bones.size()), slots = static_cast<int>(read.slots.size());
    // A parent index is -1 for none or smaller than the bone's own, so bone 0 can only hold -1 and
    // one pass in index order meets each parent before its children.
    for (int i = 0; i < bones; ++i)
        if (read.bones[i].parent >= i || read.bones[i].parent < -1) __builtin_trap();
    for (const SlotData& slot : read.slots)
        if (slot.bone < 0 || slot.bone >= bones) __builtin_trap();
    for (const RigAnimation& animation : read.animations) {
        // Written as a negated >= so that a NaN duration traps too; a plain "duration < 0" would
        // be false for NaN and let it through.
        if (!(animation.duration >= 0)) __builtin_trap();
        for (const BoneTimeline& t : animation.bones) {
            if (t.bone < 0 || t.bone >= bones) __builtin_trap();
            CheckKeys(t.translate), CheckKeys(t.rotate), CheckKeys(t.scale);
        }
        for (const SlotTimeline& t : animation.slots) {
            if (t.slot < 0 || t.slot >= slots) __builtin_trap();
            CheckKeys(t.color);
        }
    }
    auto data = std::make_shared<const RigData>(read);
    Skeleton skeleton(data);
    auto state = std::make_shared<AnimationState>(data);
    int track = 0;
    // Four animations go to tracks 0, 1, 2 and 0 again, with the flag true, false, true, false, so
    // from the fourth on SetAnimation meets a track that already has entries.
    for (const RigAnimation& animation : read.animations) {
        state->SetAnimation(track % 3, animation.name, track % 2 == 0);
        state->AddAnimation(track % 3, animation.name, false, 0.1f);
        ++track;
    }
    // The steps add up to 3.516: the zero step poses before any time has passed, and 0.5 alone
    // exceeds the 0.1 given to AddAnimation.
    for (float dt : {0.0f, 0.016f, 0.5f, 3.0f}) {
        state->Update(dt);
        state->Apply(skeleton);
        skeleton.UpdateWorldTransform();
    }
}

// Only RigDataError counts as a refusal. Any other exception, such as one from the JSON library,
// leaves the target uncaught and ends the run as a failure.
void Check(const json& document) {
    try {
        CheckAndPlay(RigDataFromJson(document));
    } catch (const RigDataError&) {
    }
}

// A document whose names come from a small pool, so parents, slots and timelines often name each other.
json Document(FuzzedDataProvider& in) {
    static const char* const kNames[] = {"a", "b", "c", "d"};
    auto name = [&] { return std::string(kNames[in.ConsumeIntegralInRange(0, 3)]); };
    // One choice in four is a string, so fields that expect a number also meet the wrong type.
    auto number = [&]() -> json {
        switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0:
                return in.ConsumeFloatingPoint<double>();
            case 1:
                return in.ConsumeIntegralInRange(-2, 4);
            case 2:
                return "x";
            default:
                return in.ConsumeFloatingPointInRange(-2.0, 2.0);
        }
    };
    json doc = {{"bones", json::array()}, {"slots", json::array()}, {"animations", json::object()}};
    // The count is drawn once, before the loop. When the input runs out the provider gives the
    // lower bound, so later counts are 0 and the document ends early but well formed.
    for (int i = in.ConsumeIntegralInRange(0, 5); i > 0; --i) {
        json bone = {{"name", name()}};
        if (in.ConsumeBool()) bone["parent"] = name();
        if (in.ConsumeBool()) bone["rotation"] = number();
        if (in.ConsumeBool()) bone["scaleX"] = number();
        doc["bones"].push_back(bone);
    }
    for (int i = in.ConsumeIntegralInRange(0, 3); i > 0; --i)
        doc["slots"].push_back({{"name", name()}, {"bone", name()}, {"width", number()}});
    for (int i = in.ConsumeIntegralInRange(0, 3); i > 0; --i) {
        json keys = json::array();
        for (int k = in.ConsumeIntegralInRange(0, 4); k > 0; --k)
            keys.push_back({{"time", number()}, {"x", number()}, {"y", number()}, {"angle", number()}});
        json colours = json::array();
        for (int k = in.ConsumeIntegralInRange(0, 2); k > 0; --k)
            colours.push_back({{"time", number()}, {"color", {number(), number(), number()}}});
        const char* kind = in.ConsumeBool() ? "translate" : (in.ConsumeBool() ? "rotate" : "scale");
        // Assignment by name means a repeated name replaces the earlier animation. The nested
        // braces become objects, for example "bones": {"a": {"rotate": [...]}}.
        doc["animations"][name()] = {{"duration", number()},
                                     {"bones", {{name(), {{kind, keys}}}}},
                                     {"slots", {{name(), {{"color", colours}}}}}};
    }
    return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        CheckAndPlay(ParseRigData(bytes));
    } catch (const RigDataError&) {
    }
    // The same bytes serve twice, first as raw text and here as the choices that build a document.
    FuzzedDataProvider provider(data, size);
    Check(Document(provider));
    return 0;
}
