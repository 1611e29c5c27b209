// The polygon collider's point test: a table of outlines and points (convex, concave, self-crossing, edges
// and vertices), the offset, and the outline carried to world space by the object's transforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/PolygonCollider2D.h"
#include "engine/World.h"

using Engine::GameObject;
using Engine::PolygonCollider2D;
using Engine::Vector2;

namespace {

const std::vector<Vector2> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// A U: two arms of x 0..10 and 20..30 standing on a base of y 0..10, the notch between them open upwards.
const std::vector<Vector2> kU = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
// A five-pointed star drawn in one stroke: its centre is covered twice, so the even-odd rule leaves it out.
const std::vector<Vector2> kStar = {
    {0, 10}, {5.878f, -8.09f}, {-9.511f, 3.09f}, {9.511f, 3.09f}, {-5.878f, -8.09f}};

struct Case {
    const char* what;
    const std::vector<Vector2>* outline;
    Vector2 point;
    bool inside;
};

const Case kCases[] = {
    {"square, centre", &kSquare, {5, 5}, true},
    {"square, right of it", &kSquare, {15, 5}, false},
    {"square, just below", &kSquare, {5, -0.001f}, false},
    {"square, on the right edge", &kSquare, {10, 5}, true},
    {"square, on the bottom edge", &kSquare, {5, 0}, true},
    {"square, on a vertex", &kSquare, {0, 0}, true},
    {"square, on the far vertex", &kSquare, {10, 10}, true},
    {"square, on the line of an edge beyond it", &kSquare, {10, 12}, false},
    {"U, in the left arm", &kU, {5, 20}, true},
    {"U, in the right arm", &kU, {25, 20}, true},
    {"U, in the notch", &kU, {15, 20}, false},
    {"U, in the base", &kU, {15, 5}, true},
    {"U, on the notch's floor", &kU, {15, 10}, true},
    {"U, on the notch's inner wall", &kU, {20, 20}, true},
    {"U, level with the notch's corners, in the arm", &kU, {5, 10}, true},
    {"U, level with the notch's corners, outside", &kU, {-5, 10}, false},
    {"U, level with the arms' tops, outside", &kU, {-5, 30}, false},
    {"U, above the notch", &kU, {15, 35}, false},
    {"star, a point of it", &kStar, {0, 8}, true},
    {"star, its centre (covered twice)", &kStar, {0, 0}, false},
    {"star, outside between two points", &kStar, {0, -9}, false},
};

}  // namespace

TEST(PolygonContainsPoint, EvenOddWithEdgesAndVerticesInside) {
    for (const Case& c : kCases)
        EXPECT_EQ(Engine::PolygonContainsPoint(*c.outline, c.point), c.inside) << c.what;
}

TEST(PolygonContainsPoint, FewerThanThreePointsHoldNothing) {
    EXPECT_FALSE(Engine::PolygonContainsPoint({}, {0, 0}));
    EXPECT_FALSE(Engine::PolygonContainsPoint({{0, 0}}, {0, 0}));
    EXPECT_FALSE(Engine::PolygonContainsPoint({{0, 0}, {10, 0}}, {5, 0}));
}

TEST(PolygonCollider2D, TheOffsetMovesTheOutline) {
    Engine::World world;
    auto& collider = GameObject::Create("Shape").AddComponent<PolygonCollider2D>();
    collider.points = kSquare;
    collider.offset = {100, 0};
    EXPECT_TRUE(collider.OverlapPoint({105, 5}));
    EXPECT_TRUE(collider.OverlapPoint({100, 0}));
    EXPECT_FALSE(collider.OverlapPoint({5, 5}));
}

TEST(PolygonCollider2D, TheOutlineFollowsTheTransformsToWorldSpace) {
    Engine::World world;
    GameObject& parent = GameObject::Create("Parent");
    parent.transform().SetLocalPosition({50, 50, 0});
    parent.transform().SetLocalScale({2, 2, 1});
    GameObject& shape = GameObject::Create("Shape", &parent);
    shape.transform().SetLocalEulerAngles({0, 0, 90});
    auto& collider = shape.AddComponent<PolygonCollider2D>();
    collider.points = kSquare;
    // Local (x, y) lands at (50 - 2y, 50 + 2x): the square covers x 30..50, y 50..70.
    const std::vector<Vector2> world_ = collider.WorldPoints();
    ASSERT_EQ(world_.size(), 4u);
    EXPECT_NEAR(world_[2].x, 30, 1e-4);
    EXPECT_NEAR(world_[2].y, 70, 1e-4);
    EXPECT_TRUE(collider.OverlapPoint({40, 60}));
    EXPECT_TRUE(collider.OverlapPoint({31, 69}));
    EXPECT_FALSE(collider.OverlapPoint({55, 55}));  // inside the untransformed square's place, not this one
    EXPECT_FALSE(collider.OverlapPoint({5, 5}));
    EXPECT_FALSE(collider.OverlapPoint({40, 71}));
}

TEST(PolygonCollider2D, OutOfPlayItTouchesNothing) {
    Engine::World world;
    GameObject& shape = GameObject::Create("Shape");
    auto& collider = shape.AddComponent<PolygonCollider2D>();
    collider.points = kSquare;
    EXPECT_TRUE(collider.OverlapPoint({5, 5}));
    collider.SetEnabled(false);
    EXPECT_FALSE(collider.OverlapPoint({5, 5}));
    collider.SetEnabled(true);
    shape.SetActive(false);
    EXPECT_FALSE(collider.OverlapPoint({5, 5}));
}
