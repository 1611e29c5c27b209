// A rig's data as its document gives it (docs/rig-format.md): bones with their setup pose, slots that show
// a picture on a bone, and named animations keying bone translate, rotate, scale and slot colour.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace Engine::Rig {

struct BoneData {
    std::string name;
    int parent = -1;  // index into RigData::bones, always before this bone; -1 for a root
    float x = 0, y = 0;
    float rotation = 0;  // degrees, counter-clockwise
    float scaleX = 1, scaleY = 1;
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  // the picture's asset name; empty shows nothing
    Color color;
    // The picture's size in the rig's units; 0 takes the picture's own size in pixels.
    float width = 0, height = 0;
};

// Keys of a timeline, in time order. Translate adds to the setup position, rotate adds degrees to the setup
// rotation, scale multiplies the setup scale; colour replaces the slot's colour.
struct VectorKey {
    float time = 0;
    float x = 0, y = 0;
};
struct AngleKey {
    float time = 0;
    float angle = 0;
};
struct ColorKey {
    float time = 0;
    Color color;
};

struct BoneTimeline {
    int bone = 0;
    std::vector<VectorKey> translate;
    std::vector<AngleKey> rotate;
    std::vector<VectorKey> scale;
};

struct SlotTimeline {
    int slot = 0;
    std::vector<ColorKey> color;
};

struct RigAnimation {
    std::string name;
    float duration = 0;  // seconds
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
};

struct RigData {
    std::vector<BoneData> bones;  // parents before their children
    std::vector<SlotData> slots;  // in drawing order, first drawn first
    std::vector<RigAnimation> animations;

    int FindBone(std::string_view name) const;  // -1 when none
    int FindSlot(std::string_view name) const;
    const RigAnimation* FindAnimation(std::string_view name) const;
};

// What is wrong with a rig document, naming the place ("bone \"arm\": parent \"body\" is not a bone").
struct RigDataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a rig document; throws RigDataError for anything it does not accept.
RigData RigDataFromJson(const nlohmann::json& document);
// The same from the document's text (a text that is no JSON is a RigDataError too).
RigData ParseRigData(std::string_view text);

}  // namespace Engine::Rig
