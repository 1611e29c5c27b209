// A posed instance of a rig: each bone's local pose and world transform (through its parents), each slot's
// colour and picture.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/rig/RigData.h"

namespace Engine::Rig {

struct Bone {
    // The local pose: position in the parent's space, rotation in degrees, scale.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    // The world transform (the rig's own space): a point p of the bone lands at
    // (a·p.x + b·p.y + worldX, c·p.x + d·p.y + worldY).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    Vector2 LocalToWorld(Vector2 p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }
    float worldRotation() const;  // degrees, of the bone's x axis
    float worldScaleX() const;    // length of the bone's x axis
    float worldScaleY() const;
};

struct Slot {
    Color color;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const RigData> data);

    const RigData& data() const { return *_data; }
    const std::shared_ptr<const RigData>& sharedData() const { return _data; }
    std::vector<Bone>& bones() { return _bones; }
    const std::vector<Bone>& bones() const { return _bones; }
    std::vector<Slot>& slots() { return _slots; }
    const std::vector<Slot>& slots() const { return _slots; }
    Bone* FindBone(std::string_view name);
    const Bone* FindBone(std::string_view name) const;

    // Local poses and slot colours back to the document's.
    void SetToSetupPose();
    // World transforms from the local poses, parents first.
    void UpdateWorldTransform();

private:
    std::shared_ptr<const RigData> _data;
    std::vector<Bone> _bones;
    std::vector<Slot> _slots;
};

}  // namespace Engine::Rig
