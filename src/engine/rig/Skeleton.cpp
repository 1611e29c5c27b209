// Skeleton posing: setup pose and world transforms along the parent chains.
#include "engine/rig/Skeleton.h"

#include <cmath>

namespace Engine::Rig {
namespace {
// Turns local bone poses into world transforms. The constructor sizes bones and slots to match the
// data index for index, then applies the setup pose and computes the world values once. After
// that, a change to a local pose reaches the world fields only through another
// UpdateWorldTransform, which runs over the bones in a single pass.
constexpr float kDegrees = 180.0f / 3.14159265358979f;
}

float Bone::worldRotation() const {
    // The result lies between -180 and 180, so a root bone turned by 270 degrees reads as -90.
    return std::atan2(c, a) * kDegrees;
}
float Bone::worldScaleX() const {
    // A length, so the negative scale of a mirrored bone reads as positive.
    return std::sqrt(a * a + c * c);
}
float Bone::worldScaleY() const {
    return std::sqrt(b * b + d * d);
}

Skeleton::Skeleton(std::shared_ptr<const RigData> data) : _data(std::move(data)) {
    // An empty rig takes the place of null, so the other methods can dereference _data without a
    // check.
    if (!_data) _data = std::make_shared<const RigData>();
    _bones.resize(_data->bones.size());
    _slots.resize(_data->slots.size());
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
    int i = _data->FindBone(name);
    return i < 0 ? nullptr : &_bones[i];
}

const Bone* Skeleton::FindBone(std::string_view name) const {
    int i = _data->FindBone(name);
    return i < 0 ? nullptr : &_bones[i];
}

void Skeleton::SetToSetupPose() {
    for (size_t i = 0; i < _bones.size(); ++i) {
        const BoneData& setup = _data->bones[i];
        Bone& bone = _bones[i];
        bone.x = setup.x, bone.y = setup.y, bone.rotation = setup.rotation;
        bone.scaleX = setup.scaleX, bone.scaleY = setup.scaleY;
    }
    for (size_t i = 0; i < _slots.size(); ++i) _slots[i].color = _data->slots[i].color;
}

void Skeleton::UpdateWorldTransform() {
    for (size_t i = 0; i < _bones.size(); ++i) {
        Bone& bone = _bones[i];
        const float radians = bone.rotation / kDegrees;
        const float cosR = std::cos(radians), sinR = std::sin(radians);
        // Local: translate, then rotate, then scale.
        const float la = cosR * bone.scaleX, lb = -sinR * bone.scaleY;
        const float lc = sinR * bone.scaleX, ld = cosR * bone.scaleY;
        const int parent = _data->bones[i].parent;
        if (parent < 0) {
            bone.a = la, bone.b = lb, bone.c = lc, bone.d = ld;
            bone.worldX = bone.x, bone.worldY = bone.y;
            continue;
        }
        const Bone& p = _bones[parent];  // before this bone: the loader ordered them
        bone.a = p.a * la + p.b * lc;
        bone.b = p.a * lb + p.b * ld;
        bone.c = p.c * la + p.d * lc;
        bone.d = p.c * lb + p.d * ld;
        // With scale 1, a root parent at (10, 0) turned by 90 degrees has a = 0 and c = 1, so a
        // child at (5, 0) lands at (10, 5).
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
    }
}

}  // namespace Engine::Rig
