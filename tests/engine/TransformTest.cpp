// World placement: rotations and their angles, matrices, world position, rotation and scale up the parent
// chain, reparenting with and without keeping the world placement.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/World.h"

using namespace Engine;

namespace {

// Absolute, per component. Checks that read degrees back out of a quaternion, or that reach
// coordinates in the hundreds, pass a looser 1e-3 instead, because rounding grows with the size of
// the numbers.
constexpr float kTolerance = 1e-4f;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The same rotation: q and -q turn every vector alike.
void ExpectSameRotation(Quaternion a, Quaternion b) {
    EXPECT_NEAR(std::abs(Quaternion::Dot(a, b)), 1.0f, 1e-5f);
}

// Compares rotations rather than angle triples, since several triples can name one rotation: the
// angles read back may differ from those put in, as long as they turn things alike and each lies
// in [0, 360).
class EulerRoundTrip : public ::testing::TestWithParam<Vector3> {};

TEST_P(EulerRoundTrip, AnglesGiveBackTheSameRotation) {
    Quaternion q = Quaternion::Euler(GetParam());
    ExpectSameRotation(Quaternion::Euler(q.eulerAngles()), q);
    Vector3 e = q.eulerAngles();
    for (float a : {e.x, e.y, e.z}) {
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 360);
    }
}

// Negative inputs such as -30 have to come back wrapped into the range. 89.9 sits just short of
// the pole that 90 and -90 hit exactly, so both the ordinary and the degenerate extraction of
// angles get exercised.
INSTANTIATE_TEST_SUITE_P(Quaternion, EulerRoundTrip,
                         ::testing::Values(Vector3{0, 0, 0}, Vector3{0, 0, 90}, Vector3{30, 45, 60},
                                           Vector3{-30, 200, 10}, Vector3{89.9f, 10, 20},
                                           Vector3{90, 30, 0},  // straight down: y and z share an axis
                                           Vector3{-90, 0, 45}, Vector3{0, 0, 354}));

// The single-axis turns fix the sign of each rotation; the combined one fixes the order. With x
// first, (1, 0, 0) would lie on the turning axis and stay put, and z would then leave it at (0, 1,
// 0) instead of (0, 0, 1).
TEST(Quaternion, EulerTurnsAboutZThenXThenY) {
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3{1, 0, 0}, {0, 1, 0});
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3{0, 1, 0}, {0, 0, 1});
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3{0, 0, 1}, {1, 0, 0});
    // z first, then x: (1, 0, 0) goes to (0, 1, 0) and then to (0, 0, 1).
    ExpectNear(Quaternion::Euler(90, 0, 90) * Vector3{1, 0, 0}, {0, 0, 1});
    ExpectNear(Quaternion::Euler(0, 0, 354).eulerAngles(), {0, 0, 354}, 1e-3f);
}

// The direction is normalized because a rotation keeps length, so the turned unit forward can only
// match a unit vector. A zero direction points nowhere and has to give the identity rather than
// NaN.
TEST(Quaternion, LookRotationPointsForwardAlongTheDirection) {
    Vector3 direction = Vector3{1, 2, -3}.normalized();
    Quaternion q = Quaternion::LookRotation(direction);
    ExpectNear(q * Vector3::forward(), direction);
    EXPECT_NEAR(Vector3::Dot(q * Vector3::right(), Vector3::up()), 0, 1e-5f);  // no roll
    ExpectSameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
}

// A scale of zero on even one axis makes the matrix singular. The expected answer is then exactly
// the zero matrix, which callers can compare against, not infinities from dividing by a zero
// determinant.
TEST(Matrix4x4, InverseUndoesPlacementAndAZeroScaleGivesZero) {
    Matrix4x4 m = Matrix4x4::TRS({3, -4, 5}, Quaternion::Euler(10, 20, 30), {2, 0.5f, 3});
    Matrix4x4 product = m * m.inverse();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(product(i, j), i == j ? 1 : 0, 1e-5f);
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4({1, 2, 3})), {1, 2, 3});
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());
}

// The view looks down -z, so near 1 and far 11 are the planes z = -1 and z = -11, which land on
// clip z -1 and 1. For the perspective, 90 degrees gives a half height equal to the distance, and
// aspect 2 doubles that for the width: corners (2, 1) at distance 1 and (200, 100) at distance
// 100. MultiplyPoint has to divide by w for both to reach 1.
TEST(Matrix4x4, ProjectionsMapTheFrustumToClipSpace) {
    Matrix4x4 ortho = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
    ExpectNear(ortho.MultiplyPoint({4, 2, -1}), {1, 1, -1});
    ExpectNear(ortho.MultiplyPoint({-4, -2, -11}), {-1, -1, 1});
    Matrix4x4 perspective = Matrix4x4::Perspective(90, 2, 1, 100);
    ExpectNear(perspective.MultiplyPoint({2, 1, -1}), {1, 1, -1});
    ExpectNear(perspective.MultiplyPoint({-200, -100, -100}), {-1, -1, 1}, 1e-3f);
}

// A parent placed somewhere, a child placed in it: where the child and a point in it end up in the world.
struct WorldCase {
    const char* name;
    Vector3 parentPosition, parentAngles, parentScale;
    Vector3 childPosition, childAngles, childScale;
    Vector3 worldPosition;  // of the child
    Vector3 worldOfPoint;   // of the child's local point (1, 0, 0)
    Vector3 lossyScale;
};

// The fourth case traced: the point (1, 0, 0) is scaled by the child to (0.5, 0, 0), turned to (0,
// 0.5, 0) and offset to (1, 0.5, 0); the parent scales that to (2, 1, 0) and turns it to (-1, 2,
// 0). Empty braces stand for zero angles.
const WorldCase kWorldCases[] = {
    {"plain offsets add up",
     {10, 20, 0},
     {},
     {1, 1, 1},
     {1, 2, 3},
     {},
     {1, 1, 1},
     {11, 22, 3},
     {12, 22, 3},
     {1, 1, 1}},
    {"scaled parent", {10, 0, 0}, {}, {2, 3, 1}, {1, 1, 0}, {}, {1, 1, 1}, {12, 3, 0}, {14, 3, 0}, {2, 3, 1}},
    {"rotated parent",
     {10, 0, 0},
     {0, 0, 90},
     {1, 1, 1},
     {1, 0, 0},
     {},
     {1, 1, 1},
     {10, 1, 0},
     {10, 2, 0},
     {1, 1, 1}},
    {"rotated and scaled parent, rotated child",
     {0, 0, 0},
     {0, 0, 90},
     {2, 2, 2},
     {1, 0, 0},
     {0, 0, 90},
     {0.5f, 1, 1},
     {0, 2, 0},
     {-1, 2, 0},
     {1, 2, 2}},
    {"zero-scale parent flattens",
     {5, 5, 5},
     {},
     {0, 0, 0},
     {7, 8, 9},
     {},
     {1, 1, 1},
     {5, 5, 5},
     {5, 5, 5},
     {0, 0, 0}},
};

class WorldPlacement : public ::testing::TestWithParam<WorldCase> {};

// The child is attached before any value is set, so its world placement has to reflect changes
// made to the parent afterwards.
TEST_P(WorldPlacement, ChildPlacementFollowsItsParent) {
    const WorldCase& c = GetParam();
    World world;
    Transform& parent = GameObject::Create("Parent").transform();
    Transform& child = GameObject::Create("Child", &parent.gameObject()).transform();
    parent.SetLocalPosition(c.parentPosition);
    parent.SetLocalEulerAngles(c.parentAngles);
    parent.SetLocalScale(c.parentScale);
    child.SetLocalPosition(c.childPosition);
    child.SetLocalEulerAngles(c.childAngles);
    child.SetLocalScale(c.childScale);
    ExpectNear(child.position(), c.worldPosition);
    ExpectNear(child.TransformPoint({1, 0, 0}), c.worldOfPoint);
    ExpectNear(child.lossyScale(), c.lossyScale);
    // A zero-scale parent puts every local point at the same place, so there is no way back to (1,
    // 0, 0). Testing x alone is enough because the one flat case is zero on all axes.
    if (c.parentScale.x != 0) ExpectNear(child.InverseTransformPoint(c.worldOfPoint), {1, 0, 0});
}

INSTANTIATE_TEST_SUITE_P(Transform, WorldPlacement, ::testing::ValuesIn(kWorldCases), [](const auto& info) {
    std::string name = info.param.name;
    // Test names may hold only letters, digits and underscores, so "scaled parent" becomes
    // scaled_parent. The cast matters because std::isalnum is undefined for negative char values.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(Transform, WorldSettersPlaceTheObjectInTheWorld) {
    World world;
    Transform& parent = GameObject::Create("Parent").transform();
    Transform& child = GameObject::Create("Child", &parent.gameObject()).transform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 0, 90});
    parent.SetLocalScale({2, 2, 2});
    child.SetPosition({3, 4, 5});
    ExpectNear(child.position(), {3, 4, 5});
    // World (3, 4, 5) is (-7, 4, 5) from the parent; turned back by 90 degrees that is (4, 7, 5),
    // and halving for the scale gives (2, 3.5, 2.5).
    ExpectNear(child.localPosition(), {2, 3.5f, 2.5f});
    child.SetRotation(Quaternion::Euler(0, 0, 30));
    ExpectSameRotation(child.rotation(), Quaternion::Euler(0, 0, 30));
    // World 30 less the parent's 90 is -60, read back as 300.
    ExpectNear(child.localEulerAngles(), {0, 0, 300}, 1e-3f);
    ExpectNear(child.eulerAngles(), {0, 0, 30}, 1e-3f);
    // Directions turn without scaling; vectors scale too.
    ExpectNear(child.TransformDirection({1, 0, 0}), {std::cos(0.5236f), std::sin(0.5236f), 0});
    ExpectNear(parent.TransformVector({1, 0, 0}), {0, 2, 0});
    ExpectNear(parent.InverseTransformVector({0, 2, 0}), {1, 0, 0});
    ExpectNear(parent.InverseTransformDirection({0, 1, 0}), {1, 0, 0});
    ExpectNear(parent.right(), {0, 1, 0});
    ExpectNear(parent.up(), {-1, 0, 0});
    ExpectNear(parent.forward(), {0, 0, 1});
}

// Angles that were set are compared exactly, while those derived from a rotation get a tolerance
// and the [0, 360) form: -6 reads as 354.
TEST(Transform, AnglesReadBackAsTheyWereSet) {
    World world;
    Transform& t = GameObject::Create("Spinner").transform();
    t.SetLocalEulerAngles({0, 0, 354});
    EXPECT_EQ(t.localEulerAngles(), (Vector3{0, 0, 354}));
    ExpectSameRotation(t.localRotation(), Quaternion::Euler(0, 0, -6));
    t.SetLocalRotation(Quaternion::Euler(0, 0, -6));
    ExpectNear(t.localEulerAngles(), {0, 0, 354}, 1e-3f);
}

struct ReparentCase {
    const char* name;
    bool worldPositionStays;
    Vector3 localPosition, localAngles, localScale;  // expected under the new parent
};

// The child starts at world (5, 5, 0), turned 90 degrees about z, scale 1, under a plain root; the new
// parent sits at (1, 1, 0), turned 90 degrees about z, scale 2.
const ReparentCase kReparentCases[] = {
    {"keeping the world placement", true, {2, -2, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
    {"keeping the local values", false, {5, 5, 0}, {0, 0, 90}, {1, 1, 1}},
};

class Reparent : public ::testing::TestWithParam<ReparentCase> {};

TEST_P(Reparent, SetParentKeepsWhatItWasAskedToKeep) {
    const ReparentCase& c = GetParam();
    World world;
    Transform& parent = GameObject::Create("Parent").transform();
    parent.SetLocalPosition({1, 1, 0});
    parent.SetLocalEulerAngles({0, 0, 90});
    parent.SetLocalScale({2, 2, 2});
    Transform& child = GameObject::Create("Child").transform();
    child.SetLocalPosition({5, 5, 0});
    child.SetLocalEulerAngles({0, 0, 90});
    // Keeping the world: (5, 5) less the parent's (1, 1) is (4, 4), turned back by 90 degrees (4,
    // -4), halved (2, -2). The angle becomes 90 - 90 = 0 and the scale 1 / 2.
    child.SetParent(&parent, c.worldPositionStays);
    EXPECT_EQ(child.parent(), &parent);
    ExpectNear(child.localPosition(), c.localPosition);
    ExpectSameRotation(child.localRotation(), Quaternion::Euler(c.localAngles));
    ExpectNear(child.localScale(), c.localScale);
    if (c.worldPositionStays) {
        ExpectNear(child.position(), {5, 5, 0});
        ExpectNear(child.lossyScale(), {1, 1, 1});
    }
    // And back to the root: with the world kept, the first placement returns.
    child.SetParent(nullptr, true);
    // In the other case the local values were reinterpreted under the new parent, which moved the
    // child in the world, so keeping that placement does not lead back to (5, 5, 0).
    if (c.worldPositionStays) ExpectNear(child.localPosition(), {5, 5, 0});
}

// The flag alone names the test, which works while each value of it has a single case; a second
// case with the same flag would repeat a name, and GoogleTest rejects duplicates.
INSTANTIATE_TEST_SUITE_P(Transform, Reparent, ::testing::ValuesIn(kReparentCases), [](const auto& info) {
    return std::string(info.param.worldPositionStays ? "WorldStays" : "LocalStays");
});

// Keeping the world placement means undoing the parent's scale, and its x is zero. No particular
// result is demanded, only that no infinity or NaN gets into the child's local values.
TEST(Transform, ReparentingUnderAFlatParentKeepsFiniteValues) {
    World world;
    Transform& flat = GameObject::Create("Flat").transform();
    flat.SetLocalScale({0, 1, 1});
    Transform& child = GameObject::Create("Child").transform();
    child.SetLocalPosition({3, 4, 0});
    child.SetParent(&flat, true);
    for (float v :
         {child.localPosition().x, child.localPosition().y, child.localScale().x, child.localScale().y})
        EXPECT_TRUE(std::isfinite(v));
}

// B is already A's child, so accepting the call would make the parent chain a loop that a walk to
// the root never leaves. The refusal leaves A's parent and local position as they were.
TEST(Transform, AParentThatWouldMakeACycleIsRefused) {
    World world;
    Transform& a = GameObject::Create("A").transform();
    Transform& b = GameObject::Create("B", &a.gameObject()).transform();
    a.SetLocalPosition({1, 0, 0});
    a.SetParent(&b, true);
    EXPECT_EQ(a.parent(), nullptr);
    ExpectNear(a.localPosition(), {1, 0, 0});
}

}  // namespace
