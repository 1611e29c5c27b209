// The rig document reader: every field checked, names resolved, bones put parents first.
#include "engine/rig/RigData.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace Engine::Rig {
namespace {

using nlohmann::json;

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Throws, so a reader that fails returns nothing and the caller never receives a half-filled rig.
// Being noreturn, it lets the code after a check rely on that check.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw RigDataError(where + ": " + what);
}

// The reference points into `object`, so it is good only while the document lives. A key holding
// JSON null counts as present, and the caller's type check has to refuse it.
const json& Member(const json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) Fail(where, Quoted(key) + " is missing");
    return *it;
}

// A finite number that fits a float; `fallback` when the key is absent (absent and no fallback: missing).
float Number(const json& object, const char* key, const std::string& where,
             std::optional<float> fallback = std::nullopt) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (!fallback) Fail(where, Quoted(key) + " is missing");
        return *fallback;
    }
    if (!it->is_number()) Fail(where, Quoted(key) + " is not a number");
    const double value = it->get<double>();
    // Checked after narrowing as well: 1e39 is finite as a double but too large for a float.
    const float narrowed = static_cast<float>(value);
    if (!std::isfinite(value) || !std::isfinite(narrowed))
        Fail(where, Quoted(key) + " is not a finite number");
    return narrowed;
}

std::string Name(const json& object, const std::string& where) {
    const json& name = Member(object, "name", where);
    if (!name.is_string() || name.get_ref<const std::string&>().empty())
        Fail(where, "\"name\" is not a non-empty string");
    return name.get<std::string>();
}

// An optional key that is absent reads the same as an empty string. ReadBones relies on this:
// either one means the bone has no parent.
std::string Text(const json& object, const char* key, const std::string& where, bool required) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) Fail(where, Quoted(key) + " is missing");
        return {};
    }
    if (!it->is_string()) Fail(where, Quoted(key) + " is not a string");
    return it->get<std::string>();
}

// [r, g, b] or [r, g, b, a], each a finite number (0..1 shows as is; the renderer clamps the rest).
Color ColorOf(const json& value, const std::string& where, const char* key) {
    if (!value.is_array() || (value.size() != 3 && value.size() != 4))
        Fail(where, Quoted(key) + " is not an array of 3 or 4 numbers");
    // Starts at 1 in each channel, so three numbers leave alpha opaque: [0.5, 0, 0] becomes 0.5,
    // 0, 0, 1.
    float channel[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) Fail(where, Quoted(key) + " is not an array of 3 or 4 numbers");
        const double v = value[i].get<double>();
        channel[i] = static_cast<float>(v);
        if (!std::isfinite(v) || !std::isfinite(channel[i]))
            Fail(where, Quoted(key) + " holds a number that is not finite");
    }
    return {channel[0], channel[1], channel[2], channel[3]};
}

const json& ObjectOrArray(const json& object, const char* key, const std::string& where, bool array) {
    // Static, because a reference is returned: an absent section reads as an empty one that
    // outlives the call, and callers can loop over it without a special case.
    static const json emptyArray = json::array(), emptyObject = json::object();
    auto it = object.find(key);
    if (it == object.end()) return array ? emptyArray : emptyObject;
    if (array ? !it->is_array() : !it->is_object())
        Fail(where, Quoted(key) + (array ? " is not an array" : " is not an object"));
    return *it;
}

void RequireObject(const json& value, const std::string& where) {
    if (!value.is_object()) Fail(where, "is not an object");
}

// Reads the keys of one timeline with `read` (time is read here), checking their time order.
template <class Key, class Read>
std::vector<Key> Keys(const json& timeline, const std::string& where, Read read) {
    // An empty array is accepted and gives no keys.
    if (!timeline.is_array()) Fail(where, "is not an array of keys");
    std::vector<Key> keys;
    keys.reserve(timeline.size());
    for (size_t i = 0; i < timeline.size(); ++i) {
        const std::string at = where + " key " + std::to_string(i);
        RequireObject(timeline[i], at);
        Key key;
        key.time = Number(timeline[i], "time", at);
        if (key.time < 0) Fail(at, "\"time\" is negative");
        // Equal times pass, so 0, 0.5, 0.5 is accepted while 0.5, 0.2 is refused. The error names
        // the later key.
        if (!keys.empty() && key.time < keys.back().time) Fail(at, "comes before the key ahead of it");
        // `read` fills in what is particular to the key type and gets `at`, so its errors name the
        // exact key.
        read(timeline[i], at, key);
        keys.push_back(key);
    }
    return keys;
}

// Works in steps: read the bones, resolve parent names to document indices, measure each bone's
// depth, then sort by depth and renumber the parents. A parent may therefore be listed after its
// children in the document.
std::vector<BoneData> ReadBones(const json& document) {
    const json& list = Member(document, "bones", "rig");
    if (!list.is_array()) Fail("rig", "\"bones\" is not an array");
    std::vector<BoneData> bones;
    // Runs parallel to `bones`, index for index. Names are resolved only after the whole list is
    // read, since a parent may come later.
    std::vector<std::string> parentNames;
    std::unordered_map<std::string, int> byName;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "bone " + std::to_string(i);
        RequireObject(list[i], where);
        BoneData bone;
        bone.name = Name(list[i], where);
        const std::string at = "bone " + Quoted(bone.name);
        // The emplace both records the document index and detects a duplicate, because it refuses
        // a name already in the map.
        if (!byName.emplace(bone.name, static_cast<int>(i)).second) Fail(at, "is named twice");
        parentNames.push_back(Text(list[i], "parent", at, false));
        bone.x = Number(list[i], "x", at, 0.0f);
        bone.y = Number(list[i], "y", at, 0.0f);
        bone.rotation = Number(list[i], "rotation", at, 0.0f);
        bone.scaleX = Number(list[i], "scaleX", at, 1.0f);
        bone.scaleY = Number(list[i], "scaleY", at, 1.0f);
        bones.push_back(std::move(bone));
    }
    for (size_t i = 0; i < bones.size(); ++i) {
        if (parentNames[i].empty()) continue;
        auto it = byName.find(parentNames[i]);
        if (it == byName.end())
            Fail("bone " + Quoted(bones[i].name), "parent " + Quoted(parentNames[i]) + " is not a bone");
        // Still a document index; it is translated when the bones are put in their final order.
        bones[i].parent = it->second;
    }
    // Depth of each bone; a walk up longer than the bone count has gone round a cycle.
    std::vector<int> depth(bones.size(), 0);
    for (size_t i = 0; i < bones.size(); ++i) {
        // Counts the ancestors: 0 for a root, 1 for its child. If A and B are each other's parent,
        // the walk from A meets A again and fails. A bone C hanging below that pair never meets
        // itself, so the step limit stops its walk.
        int steps = 0;
        std::string path = Quoted(bones[i].name);
        for (int p = bones[i].parent; p >= 0; p = bones[p].parent) {
            path += " -> " + Quoted(bones[p].name);
            // A bone met again is a cycle through this bone; past the bone count, a cycle above it.
            if (p == static_cast<int>(i) || ++steps > static_cast<int>(bones.size()))
                Fail("bone " + Quoted(bones[i].name), "its parents form a cycle (" + path + ")");
        }
        depth[i] = steps;
    }
    // Parents first, otherwise in document order.
    std::vector<int> order(bones.size());
    std::iota(order.begin(), order.end(), 0);
    // A parent's depth is one less than its child's, so sorting by depth puts it first. Being
    // stable, the sort keeps document order among bones of equal depth.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return depth[a] < depth[b]; });
    // The inverse of `order`, from document index to sorted index. For a child listed at 0 with
    // its parent at 1 and another root at 2, the depths are 1, 0, 0, `order` is 1, 2, 0 and
    // `newIndex` is 2, 0, 1. The child's parent 1 becomes 0.
    std::vector<int> newIndex(bones.size());
    for (size_t i = 0; i < order.size(); ++i) newIndex[order[i]] = static_cast<int>(i);
    std::vector<BoneData> sorted;
    sorted.reserve(bones.size());
    for (int old : order) {
        // Moving out of `bones` is fine here because `order` holds each index once and the parent
        // is renumbered from the moved bone's own field.
        BoneData bone = std::move(bones[old]);
        if (bone.parent >= 0) bone.parent = newIndex[bone.parent];
        sorted.push_back(std::move(bone));
    }
    return sorted;
}

// Needs rig.bones already in final order, because slot.bone is an index into it. Slots keep their
// document order, and a document without any gives an empty list.
std::vector<SlotData> ReadSlots(const json& document, const RigData& rig) {
    const json& list = ObjectOrArray(document, "slots", "rig", true);
    std::vector<SlotData> slots;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "slot " + std::to_string(i);
        RequireObject(list[i], where);
        SlotData slot;
        slot.name = Name(list[i], where);
        const std::string at = "slot " + Quoted(slot.name);
        for (const SlotData& earlier : slots)
            if (earlier.name == slot.name) Fail(at, "is named twice");
        const std::string bone = Text(list[i], "bone", at, true);
        slot.bone = rig.FindBone(bone);
        if (slot.bone < 0) Fail(at, "bone " + Quoted(bone) + " is not a bone");
        slot.attachment = Text(list[i], "attachment", at, false);
        // An absent color leaves SlotData's default in place; one that is present must have the
        // right shape.
        if (auto it = list[i].find("color"); it != list[i].end()) slot.color = ColorOf(*it, at, "color");
        slot.width = Number(list[i], "width", at, 0.0f);
        slot.height = Number(list[i], "height", at, 0.0f);
        // Zero is allowed, and is what an absent width or height reads as.
        if (slot.width < 0 || slot.height < 0) Fail(at, "\"width\" and \"height\" may not be negative");
        slots.push_back(std::move(slot));
    }
    return slots;
}

// Needs the rig's bones and slots in place, because timelines store indices found by name. A
// timeline naming an unknown bone or slot fails the whole document rather than being dropped.
RigAnimation ReadAnimation(const std::string& name, const json& value, const RigData& rig) {
    const std::string at = "animation " + Quoted(name);
    // JSON allows an empty string as an object key, so this has to be checked.
    if (name.empty()) Fail(at, "has no name");
    RequireObject(value, at);
    RigAnimation animation;
    animation.name = name;
    animation.duration = Number(value, "duration", at);
    if (animation.duration < 0) Fail(at, "\"duration\" is negative");
    // ObjectOrArray returns a reference into the document or to its static empty object, so what
    // items() walks outlives the loop.
    for (const auto& [boneName, timelines] : ObjectOrArray(value, "bones", at, false).items()) {
        const std::string where = at + " bone " + Quoted(boneName);
        BoneTimeline timeline;
        timeline.bone = rig.FindBone(boneName);
        if (timeline.bone < 0) Fail(where, "is not a bone");
        RequireObject(timelines, where);
        // Shared by translate and scale. Both x and y are required in each key; there is no
        // fallback to the setup value.
        auto vector = [](const json& k, const std::string& w, VectorKey& key) {
            key.x = Number(k, "x", w);
            key.y = Number(k, "y", w);
        };
        // A timeline that is absent leaves its key list empty, so a bone may be keyed in rotation
        // alone.
        if (auto it = timelines.find("translate"); it != timelines.end())
            timeline.translate = Keys<VectorKey>(*it, where + " translate", vector);
        if (auto it = timelines.find("rotate"); it != timelines.end())
            timeline.rotate = Keys<AngleKey>(*it, where + " rotate",
                                             [](const json& k, const std::string& w, AngleKey& key) {
                                                 key.angle = Number(k, "angle", w);
                                             });
        if (auto it = timelines.find("scale"); it != timelines.end())
            timeline.scale = Keys<VectorKey>(*it, where + " scale", vector);
        animation.bones.push_back(std::move(timeline));
    }
    for (const auto& [slotName, timelines] : ObjectOrArray(value, "slots", at, false).items()) {
        const std::string where = at + " slot " + Quoted(slotName);
        SlotTimeline timeline;
        timeline.slot = rig.FindSlot(slotName);
        if (timeline.slot < 0) Fail(where, "is not a slot");
        RequireObject(timelines, where);
        if (auto it = timelines.find("color"); it != timelines.end())
            timeline.color =
                Keys<ColorKey>(*it, where + " color", [](const json& k, const std::string& w, ColorKey& key) {
                    // Unlike a slot's own color, a key's color is required: Member fails when it
                    // is absent and ColorOf when its shape is wrong.
                    key.color = ColorOf(Member(k, "color", w), w, "color");
                });
        animation.slots.push_back(std::move(timeline));
    }
    return animation;
}

}  // namespace

// A linear search giving the index or -1, which the readers turn into an error naming the bone.
// The index is the one timelines and slots store, so reordering `bones` afterwards would break
// them.
int RigData::FindBone(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int RigData::FindSlot(std::string_view name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer leads into `animations`, so it lasts only while the rig lives and that vector is
// unchanged. TrackEntry holds a share of the data for this reason.
const RigAnimation* RigData::FindAnimation(std::string_view name) const {
    for (const RigAnimation& animation : animations)
        if (animation.name == name) return &animation;
    return nullptr;
}

RigData RigDataFromJson(const json& document) {
    if (!document.is_object()) Fail("rig", "the document is not an object");
    RigData rig;
    // The order matters: slots look up bones, and animations look up both, in the rig filled so
    // far.
    rig.bones = ReadBones(document);
    rig.slots = ReadSlots(document, rig);
    // The json type keeps object keys sorted, so animations are stored by name and not in document
    // order.
    for (const auto& [name, value] : ObjectOrArray(document, "animations", "rig", false).items())
        rig.animations.push_back(ReadAnimation(name, value, rig));
    return rig;
}

RigData ParseRigData(std::string_view text) {
    // With exceptions turned off, a syntax error gives a discarded value instead of the library's
    // own exception, so callers have RigDataError to catch for bad JSON as for bad fields.
    json document = json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded()) throw RigDataError("rig: the document is not JSON");
    return RigDataFromJson(document);
}

}  // namespace Engine::Rig
