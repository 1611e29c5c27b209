// The script face of placement: transforms in world space, rectangle transforms and their value types.
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/GameObject.h"
#include "engine/PolygonCollider2D.h"
#include "engine/World.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;

namespace {

// Drives transforms, rectangle transforms and a polygon collider through Lua chunks and checks the
// numbers the scripts read back. Game objects are created from C++ in `world`, scripts look them
// up by name, and Eval turns the first result of a chunk into text to compare. Script globals such
// as `near` and `c` live in `state` and carry over from one Eval to the next, while locals end
// with their chunk. TearDown disposes the state while the world still exists.
class GeometryApi : public ::testing::Test {
protected:
    void SetUp() override {
        state = LuaTest::BoundState();
        // Vectors to the nearest hundredth, with no negative zeros.
        Eval(*state,
             "function near(v) local function r(a) return math.floor(a * 100 + 0.5) / 100 + 0 end "
             "return r(v.x) .. ' ' .. r(v.y) .. ' ' .. r(v.z) end");
    }
    void TearDown() override { state->Dispose(); }
    Engine::World world;
    std::shared_ptr<Lua::LuaState> state;
};

TEST_F(GeometryApi, TransformsReadAndWriteWorldPlacement) {
    auto& parent = Engine::GameObject::Create("Parent");
    Engine::GameObject::Create("Child", &parent);
    Eval(*state,
         "local p = Engine.GameObject.Find('Parent').transform "
         "p.position = Engine.Vector3.New(10, 0, 0) p.localEulerAngles = Engine.Vector3.New(0, 0, 90) "
         "p.localScale = Engine.Vector3.New(2, 2, 2) "
         "c = p:GetChild(0) c.position = Engine.Vector3.New(10, 4, 0)");
    // The child is (0, 4) away from the parent; turned back by 90 degrees that is (4, 0), and
    // divided by the scale of 2 it is (2, 0).
    EXPECT_EQ(Eval(*state, "return c.localPosition"), "(2.00, 0.00, 0.00)");
    // The point is (3, 0) in the parent's space, which scales to (6, 0), turns to (0, 6) and moves
    // by (10, 0).
    EXPECT_EQ(Eval(*state, "return c:TransformPoint(1, 0, 0)"), "(10.00, 6.00, 0.00)");
    EXPECT_EQ(Eval(*state, "return near(c:InverseTransformPoint(Engine.Vector3.New(10, 6, 0)))"), "1 0 0");
    EXPECT_EQ(Eval(*state, "return c.lossyScale"), "(2.00, 2.00, 2.00)");
    // A direction is turned but neither scaled nor moved, so its length stays 1 under a scale of
    // 2.
    EXPECT_EQ(Eval(*state, "return near(c:TransformDirection(1, 0, 0))"), "0 1 0");
    EXPECT_EQ(Eval(*state, "return math.floor(c.eulerAngles.z + 0.5)"), "90");
    Eval(*state, "c.rotation = Engine.Quaternion.Euler(0, 0, 30)");
    // World 30 less the parent's 90 is -60, which reads back as 300.
    EXPECT_EQ(Eval(*state, "return math.floor(c.localEulerAngles.z + 0.5)"), "300");
    EXPECT_EQ(
        Eval(*state, "return getmetatable(c.localRotation) == getmetatable(Engine.Quaternion.identity)"),
        "true");
    // Keeping the world placement when moved to the root, and the local one when asked.
    EXPECT_EQ(Eval(*state, "c:SetParent(nil) return c.localPosition"), "(10.00, 4.00, 0.00)");
    // As a root the child had (10, 4, 0) as its local position; passing false keeps those numbers
    // under the new parent.
    EXPECT_EQ(
        Eval(*state, "c:SetParent(Engine.GameObject.Find('Parent').transform, false) return c.localPosition"),
        "(10.00, 4.00, 0.00)");
}

TEST_F(GeometryApi, RectTransformsShowTheirRectangleCornersAndHelpers) {
    auto& panel = Engine::GameObject::Create("Panel", nullptr, true);
    panel.rectTransform()->SetSizeDelta({400, 300});
    Engine::GameObject::Create("Box", &panel, true);
    Eval(*state,
         "b = Engine.GameObject.Find('Panel').transform:GetChild(0) "
         "b.anchorMin = Engine.Vector2.New(0, 0) b.anchorMax = Engine.Vector2.New(0, 0) "
         "b.pivot = Engine.Vector2.New(0, 0) b.sizeDelta = Engine.Vector2.New(40, 20) "
         "b.anchoredPosition = Engine.Vector2.New(5, 6)");
    EXPECT_EQ(Eval(*state, "return b.rect"), "(x:0.00, y:0.00, width:40.00, height:20.00)");
    EXPECT_EQ(Eval(*state, "return b.rect.xMax .. ' ' .. tostring(b.rect.center)"), "40 (20.00, 10.00)");
    // The box hangs from the panel's lower left corner, which is (-200, -150) from the centre, so
    // (5, 6) further on is (-195, -144).
    EXPECT_EQ(Eval(*state, "return b.localPosition"), "(-195.00, -144.00, 0.00)");
    Eval(*state, "b.localPosition = Engine.Vector3.New(-190, -140, 0)");
    EXPECT_EQ(Eval(*state, "return b.anchoredPosition"), "(10.00, 10.00)");
    // Element 2 is the upper right corner: (-190 + 40, -140 + 20).
    EXPECT_EQ(Eval(*state, "local c = b:GetWorldCorners() return c.Length .. ' ' .. tostring(c[2])"),
              "4 (-150.00, -120.00, 0.00)");
    Eval(*state, "b:SetSizeWithCurrentAnchors(Engine.RectTransform.Axis.Vertical, 50)");
    EXPECT_EQ(Eval(*state, "return b.rect.height"), "50");
    // With the pivot on the box's left side, an inset of 10 and a width of 30 put it 40 left of an
    // anchor that moved to 1.
    Eval(*state, "b:SetInsetAndSizeFromParentEdge(Engine.RectTransform.Edge.Right, 10, 30)");
    EXPECT_EQ(Eval(*state, "return b.anchoredPosition.x .. ' ' .. b.anchorMin.x"), "-40 1");
    // x = 10 lies on the far edge, which does not count as inside.
    EXPECT_EQ(Eval(*state, "return Engine.Rect.New(0, 0, 10, 10):Contains(Engine.Vector2.New(10, 5))"),
              "false");
    // The direction is brought to unit length first, so 3 is a distance and z is 3, not 6.
    EXPECT_EQ(
        Eval(*state, "return Engine.Ray.New(Engine.Vector3.zero, Engine.Vector3.New(0, 0, 2)):GetPoint(3)"),
        "(0.00, 0.00, 3.00)");
}

}  // namespace

TEST_F(GeometryApi, APolygonColliderFromScripts) {
    auto& go = Engine::GameObject::Create("Shape");
    go.transform().SetLocalPosition({100, 0, 0});
    go.AddComponent<Engine::PolygonCollider2D>();
    // OverlapPoint takes world points. Less the object's 100 and the offset of 5, (102, 7) becomes
    // (2, 2), inside the triangle, and (109, 14) becomes (9, 9), beyond its slanted side although
    // within its bounding box. (2, 7) would hit only if the object's position were ignored.
    // `points` counts from 0, so element 1 is V(10, 0).
    EXPECT_EQ(
        Eval(*state,
             "c = Engine.GameObject.Find('Shape'):GetComponent('PolygonCollider2D') "
             "local V = Engine.Vector2.New "
             "c.points = {V(0, 0), V(10, 0), V(0, 10)} c.offset = V(0, 5) "
             "return c.points.Count .. ' ' .. c.points[1].x .. ' ' .. c.offset.y .. ' ' .. "
             "tostring(c:OverlapPoint(V(102, 7))) .. ' ' .. tostring(c:OverlapPoint(V(2, 7))) .. ' ' .. "
             "tostring(c:OverlapPoint(V(109, 14)))"),
        "3 10 5 true false false");
    EXPECT_NE(ErrorOf(*state, "c.points = {Engine.Vector2.New(1, 1), 'x'}").find("point 2"),
              std::string::npos);
    // A bad entry rejects the whole list: the three earlier points stay, although the first new
    // entry was valid.
    EXPECT_EQ(go.GetComponent<Engine::PolygonCollider2D>()->points.size(), 3u);
}
