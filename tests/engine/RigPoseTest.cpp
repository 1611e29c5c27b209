// Skeleton posing: world transforms through parent chains of translation, rotation and (uneven) scale, and
// animations sampled onto the setup pose.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/rig/RigData.h"
#include "engine/rig/Sampling.h"
#include "engine/rig/Skeleton.h"

using namespace Engine;
using namespace Engine::Rig;

namespace {

std::shared_ptr<const RigData> Data(const char* document) {
    return std::make_shared<const RigData>(ParseRigData(document));
}

void ExpectNear(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << "y";
}

}  // namespace

TEST(RigPose, ChildIsTurnedAndMovedByItsParent) {
    // The arm turned a quarter turn: the hand, 10 along the arm, lands 10 up from the arm's origin.
    Skeleton s(Data(R"({"bones": [{"name": "root", "x": 100, "y": 50},
        {"name": "arm", "parent": "root", "x": 20, "rotation": 90},
        {"name": "hand", "parent": "arm", "x": 10, "rotation": 45}]})"));
    const Bone& arm = *s.FindBone("arm");
    const Bone& hand = *s.FindBone("hand");
    ExpectNear({arm.worldX, arm.worldY}, {120, 50});
    ExpectNear({hand.worldX, hand.worldY}, {120, 60});
    EXPECT_NEAR(hand.worldRotation(), 135, 1e-3f);
    // A point 4 along the hand's own x axis, at 135 degrees.
    ExpectNear(hand.LocalToWorld({4, 0}), {120 - 4 / std::sqrt(2.0f), 60 + 4 / std::sqrt(2.0f)});
}

TEST(RigPose, ParentScaleStretchesChildOffsetsAndAxes) {
    // The parent is twice as wide as tall: a child turned 90 degrees has its x axis along the parent's y,
    // so its x scale shows as the parent's y scale.
    Skeleton s(Data(R"({"bones": [{"name": "root", "scaleX": 2, "scaleY": 0.5},
        {"name": "child", "parent": "root", "x": 10, "y": 10, "rotation": 90, "scaleX": 3}]})"));
    const Bone& child = *s.FindBone("child");
    ExpectNear({child.worldX, child.worldY}, {20, 5});
    EXPECT_NEAR(child.worldScaleX(), 1.5f, 1e-4f);  // 3 along the parent's y (0.5)
    EXPECT_NEAR(child.worldScaleY(), 2.0f, 1e-4f);  // 1 along the parent's -x (2)
    ExpectNear(child.LocalToWorld({1, 0}), {20, 6.5f});
    ExpectNear(child.LocalToWorld({0, 1}), {18, 5});
}

TEST(RigPose, MirroringScaleFlipsTheChainBelow) {
    Skeleton s(Data(R"({"bones": [{"name": "root", "scaleX": -1},
        {"name": "a", "parent": "root", "x": 10, "rotation": 30},
        {"name": "b", "parent": "a", "x": 10}]})"));
    const Bone& b = *s.FindBone("b");
    // Mirrored in x: the chain goes left, and its turn reads the other way.
    ExpectNear({b.worldX, b.worldY},
               {-10 - 10 * std::cos(30 * 3.14159265f / 180), 10 * std::sin(30 * 3.14159265f / 180)});
}

TEST(RigPose, AnimationAddsToTheSetupPoseAndSetupPoseReturns) {
    auto rig = Data(R"({"bones": [{"name": "root", "x": 5, "rotation": 10, "scaleX": 2},
        {"name": "tip", "parent": "root", "x": 10}],
        "slots": [{"name": "s", "bone": "tip", "color": [1, 0, 0, 1]}],
        "animations": {"go": {"duration": 2, "bones": {"root": {
            "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 2, "x": 10, "y": 20}],
            "rotate": [{"time": 1, "angle": 80}],
            "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 2, "x": 0.5, "y": 3}]}},
            "slots": {"s": {"color": [{"time": 0, "color": [0, 0, 1, 1]}, {"time": 2, "color": [0, 0, 1, 0]}]}}}}})");
    Skeleton s(rig);
    ApplyAnimation(*rig->FindAnimation("go"), 1, s);
    const Bone& root = *s.FindBone("root");
    EXPECT_FLOAT_EQ(root.x, 10);         // 5 + 5 halfway
    EXPECT_FLOAT_EQ(root.y, 10);         // 0 + 10
    EXPECT_FLOAT_EQ(root.rotation, 90);  // 10 + 80, one key held
    EXPECT_FLOAT_EQ(root.scaleX, 1.5f);  // 2 x 0.75
    EXPECT_FLOAT_EQ(root.scaleY, 2);     // 1 x 2
    EXPECT_FLOAT_EQ(s.slots()[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(s.slots()[0].color.r, 0);
    s.UpdateWorldTransform();
    const Bone& tip = *s.FindBone("tip");
    ExpectNear({tip.worldX, tip.worldY}, {10, 25});  // 10 along the root, turned 90 degrees, scaled 1.5

    // Past the last key the last key holds.
    ApplyAnimation(*rig->FindAnimation("go"), 5, s);
    EXPECT_FLOAT_EQ(s.FindBone("root")->x, 15);
    s.SetToSetupPose();
    EXPECT_FLOAT_EQ(s.FindBone("root")->x, 5);
    EXPECT_FLOAT_EQ(s.FindBone("root")->rotation, 10);
    EXPECT_FLOAT_EQ(s.slots()[0].color.b, 0);
    EXPECT_FLOAT_EQ(s.slots()[0].color.r, 1);
}
