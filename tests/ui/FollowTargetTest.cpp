// The follow-target marker: placement through an orthographic camera, visibility events, children and
// destruction with the target; and its script face.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "lua/LuaTestSupport.h"
#include "ui/FollowTargetApi.h"
#include "ui/UIFollowTarget.h"

using Engine::GameObject;
using Engine::Vector3;

namespace {

// A 1000 x 500 screen seen by an orthographic camera 10 in front of the origin with half-height 5: the view
// spans x -10..10 and y -5..5, so a world unit is 50 pixels and the origin is pixel (500, 250).
struct FollowTargetTest : ::testing::Test {
    // Members initialise in declaration order, so the world has to come first: the
    // GameObject::Create calls below need it in place.
    Engine::World world;
    // The resolution is static state shared with other tests. It is read here, before SetUp
    // changes it, so that TearDown can put it back.
    int oldWidth = Engine::Screen::width(), oldHeight = Engine::Screen::height();
    GameObject& cameraObject = GameObject::Create("Main Camera");
    Engine::Camera& camera = cameraObject.AddComponent<Engine::Camera>();
    GameObject& targetObject = GameObject::Create("Enemy");
    GameObject& markerObject = GameObject::Create("Marker", nullptr, true);
    GameObject& icon = GameObject::Create("Icon", &markerObject, true);
    UIFollowTarget& marker = markerObject.AddComponent<UIFollowTarget>();
    // Collects the values passed to onChange in order, so a test can check both what was reported
    // and how many times.
    std::vector<bool> changes;

    // No frame has run when this ends, so a test can still change the marker's fields before its
    // first update sees them.
    void SetUp() override {
        Engine::Screen::SetResolution(1000, 500);
        // The marker gets no gameCamera here. The tag is what lets it find this camera as the main
        // one.
        cameraObject.SetTag(Engine::Camera::MainCameraTag);
        cameraObject.transform().SetPosition({0, 0, -10});
        camera.orthographic = true;
        camera.orthographicSize = 5;
        marker.target = &targetObject.transform();
        marker.onChange.AddListener([this](bool v) { changes.push_back(v); });
    }
    void TearDown() override { Engine::Screen::SetResolution(oldWidth, oldHeight); }
    // Position, visibility and events are brought up to date by the marker's update, so a test
    // moves the target first and then calls this.
    void Frame() { world.Step(0.02); }
};

}  // namespace

// On an overlay canvas world units are pixels, so the marker's world position can be compared with
// pixel coordinates directly.
TEST_F(FollowTargetTest, FollowsAMovingTargetOntoAnOverlayCanvasThroughTheMainCamera) {
    struct Case {
        Vector3 world;
        float px, py;
    };
    // The second case gives 500 + 5 * 50 = 750 and 250 + 2.5 * 50 = 375; its z of 3 changes
    // nothing, because an orthographic view ignores depth. The third gives 500 - 8 * 50 = 100 and
    // 250 - 4 * 50 = 50.
    for (Case c : {Case{{0, 0, 0}, 500, 250}, Case{{5, 2.5f, 3}, 750, 375}, Case{{-8, -4, 0}, 100, 50}}) {
        targetObject.transform().SetPosition(c.world);
        Frame();
        EXPECT_NEAR(markerObject.transform().position().x, c.px, 1e-3) << c.world.x;
        EXPECT_NEAR(markerObject.transform().position().y, c.py, 1e-3) << c.world.x;
        EXPECT_TRUE(marker.isVisible());
    }
}

// Runs of equal states must merge into one event. The seven frames are visible twice, invisible
// three times for three different reasons, then visible twice, which makes three changes.
TEST_F(FollowTargetTest, ReportsEachVisibilityChangeOnceAndTogglesChildren) {
    struct Case {
        Vector3 world;
        bool visible;
    };
    // Off to the right, behind the camera, below the view, and back in view twice.
    const std::vector<Case> frames = {{{1, 1, 0}, true},    {{1, 1, 0}, true},   {{12, 0, 0}, false},
                                      {{0, 0, -20}, false}, {{0, -6, 0}, false}, {{0, 0, 0}, true},
                                      {{9, 4, 0}, true}};
    // The limits are 10 to the side and 5 up or down: x = 12 and y = -6 lie outside them, z = -20
    // is behind the camera at z = -10, and (9, 4) is still inside.
    for (const Case& c : frames) {
        targetObject.transform().SetPosition(c.world);
        Frame();
        EXPECT_EQ(marker.isVisible(), c.visible) << c.world.x << "," << c.world.y << "," << c.world.z;
        // The child's own active flag follows the visibility because disableIfInvisible is left at
        // its default here.
        EXPECT_EQ(icon.activeSelf(), c.visible);
    }
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
}

// At x = 30 the target is far outside the view's limit of 10, so the marker starts out invisible.
// The event still comes, but the child stays active.
TEST_F(FollowTargetTest, LeavesChildrenAloneWithoutDisableIfInvisible) {
    marker.disableIfInvisible = false;
    targetObject.transform().SetPosition({30, 0, 0});
    Frame();
    EXPECT_FALSE(marker.isVisible());
    EXPECT_EQ(changes, (std::vector<bool>{false}));  // the first update reports even an invisible start
    EXPECT_TRUE(icon.activeSelf());
}

// The second camera is centred on x = 100, so the target lands in the middle of the screen, at
// pixel 500. Through the main camera it would be out of view, at 500 + 100 * 50 = 5500, so both
// checks tell the cameras apart.
TEST_F(FollowTargetTest, UsesItsOwnGameCameraOverTheMainOne) {
    auto& other = GameObject::Create("Other").AddComponent<Engine::Camera>();
    other.orthographic = true;
    other.orthographicSize = 5;
    other.transform().SetPosition({100, 0, -10});
    marker.gameCamera = &other;
    targetObject.transform().SetPosition({100, 0, 0});
    Frame();
    EXPECT_TRUE(marker.isVisible());
    EXPECT_NEAR(markerObject.transform().position().x, 500, 1e-3);
}

// The target's viewport point is ((5 + 10) / 20, (2.5 + 5) / 10) = (0.75, 0.75). In the interface
// camera's view that is x = -2 + 0.75 * 4 = 1 and y = -1 + 0.75 * 2 = 0.5.
TEST_F(FollowTargetTest, PlacesThroughTheInterfaceCameraAtItsOwnDepth) {
    auto& uiObject = GameObject::Create("UICamera");
    auto& ui = uiObject.AddComponent<Engine::Camera>();
    ui.orthographic = true;
    ui.orthographicSize = 1;  // spans x -2..2, y -1..1 around (0, 0) from z = -100
    uiObject.transform().SetPosition({0, 0, -100});
    marker.uiCamera = &ui;
    // This puts the marker 10 in front of the interface camera. The update replaces x and y but
    // has to keep this depth, which the check on p.z proves.
    markerObject.transform().SetPosition({0, 0, -90});
    targetObject.transform().SetPosition({5, 2.5f, 0});  // viewport (0.75, 0.75)
    Frame();
    const Vector3 p = markerObject.transform().position();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 0.5f, 1e-4);
    EXPECT_NEAR(p.z, -90, 1e-3);
}

TEST_F(FollowTargetTest, DestroysItselfWithTheTargetOnlyWhenAsked) {
    // The Ref turns false once the object is destroyed, so the test can ask about the marker
    // without touching a dead object.
    Engine::Ref<GameObject> alive(&markerObject);
    marker.destroyWithTarget = false;
    Frame();
    Engine::Object::Destroy(&targetObject);
    // Two frames make sure that the marker has had an update after its target is gone.
    Frame();
    Frame();
    ASSERT_TRUE(alive);
    // Losing the target is not reported as a visibility change: the list still holds just the
    // event of the first frame.
    EXPECT_EQ(changes, (std::vector<bool>{true}));

    // The flag is read while the target is already gone, so switching it on late still takes
    // effect at the next update.
    marker.destroyWithTarget = true;
    Frame();
    // From here on markerObject, icon and marker refer to destroyed objects, so nothing but the
    // Ref may be used.
    EXPECT_FALSE(alive);
}

// Checks the binding in both directions: values set by the script are read back in C++, and an
// event raised by the C++ update reaches a Lua function.
TEST(FollowTargetApi, ScriptsSetFieldsAndListenToVisibility) {
    Engine::World world;
    auto& cam = GameObject::Create("Main Camera");
    cam.SetTag(Engine::Camera::MainCameraTag);
    cam.AddComponent<Engine::Camera>();
    cam.transform().SetPosition({0, 0, -10});
    auto& target = GameObject::Create("Enemy");
    auto& marker = GameObject::Create("Marker", nullptr, true).AddComponent<UIFollowTarget>();
    auto state = LuaTest::BoundState({Lua::Api::RegisterFollowTarget});
    // OnVisibilityChange hands back the very function it was given, so its result can go straight
    // to AddListener. The result string shows the state before the first update: not visible, and
    // an unset camera reads as nil. The global seen is kept for the second script.
    EXPECT_EQ(LuaTest::Eval(*state,
                            "local f = Engine.GameObject.Find('Marker'):GetComponent('UIFollowTarget') "
                            "f.target = Engine.GameObject.Find('Enemy').transform "
                            "f.destroyWithTarget = false f.disableIfInvisible = false "
                            "seen = {} "
                            "local fn = function(v) seen[#seen + 1] = tostring(v) end "
                            "assert(UIFollowTarget.OnVisibilityChange(fn) == fn) "
                            "f.onChange:AddListener(UIFollowTarget.OnVisibilityChange(fn)) "
                            "return tostring(f.isVisible) .. ' ' .. tostring(f.gameCamera)"),
              "false nil");
    EXPECT_EQ(marker.target.get(), &target.transform());
    EXPECT_FALSE(marker.destroyWithTarget);
    // The target stands at the origin, 10 in front of the camera, so this first update reports
    // true once.
    world.Step(0.02);
    // The first "true" is the joined list of events, so a second call of the listener would show
    // up as "true,true". The other is the property itself.
    EXPECT_EQ(LuaTest::Eval(*state,
                            "return table.concat(seen, ',') .. ' ' .. tostring(Engine.GameObject"
                            ".Find('Marker'):GetComponent('UIFollowTarget').isVisible)"),
              "true true");
    state->Dispose();
}

// marker.uiCamera stays unset, so the marker has to take the camera from the canvas it sits under.
TEST_F(FollowTargetTest, OnACameraCanvasWithoutAnInterfaceCameraUsesTheCanvasCamera) {
    auto& uiObject = GameObject::Create("UICamera");
    uiObject.transform().SetPosition({0, 0, -100});
    auto& ui = uiObject.AddComponent<Engine::Camera>();
    GameObject& root = GameObject::Create("Canvas", nullptr, true);
    auto& canvas = root.AddComponent<Engine::UI::Canvas>();
    canvas.renderMode = Engine::UI::RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = &ui;
    canvas.planeDistance = 50;
    // The marker must be under the canvas before the frame runs, since that is how it gets to the
    // canvas camera.
    markerObject.transform().SetParent(&root.transform(), false);
    targetObject.transform().SetPosition({5, 2.5f, 0});  // pixel (750, 375) through the game camera
    Frame();
    // Projecting the marker back through the interface camera gives a pixel to compare, so the
    // expected numbers don't depend on that camera's own view size.
    const Engine::Vector3 seen = ui.WorldToScreenPoint(markerObject.transform().position());
    EXPECT_NEAR(seen.x, 750, 1e-2);
    EXPECT_NEAR(seen.y, 375, 1e-2);
    EXPECT_GT(seen.z, 0);  // in front of the interface camera, where its canvas is
}

// In a perspective view the projection divides by depth. That has no usable result at the eye,
// where depth is 0, and gives a mirrored point behind it, so the marker must not be moved in
// either case.
TEST_F(FollowTargetTest, ATargetLevelWithOrBehindThePerspectiveCameraLeavesTheMarkerWhereItWas) {
    camera.orthographic = false;
    targetObject.transform().SetPosition({1, 1, 0});
    Frame();
    ASSERT_TRUE(marker.isVisible());
    // A copy, taken while the target is 10 in front of the camera and the marker has been placed
    // normally.
    const Vector3 before = markerObject.transform().position();
    targetObject.transform().SetPosition({0, 0, -10});  // at the camera's eye
    Frame();
    targetObject.transform().SetPosition({3, 1, -30});  // behind: a projection would mirror it into view
    Frame();
    EXPECT_FALSE(marker.isVisible());
    EXPECT_FALSE(icon.activeSelf());
    const Vector3 after = markerObject.transform().position();
    // Compared exactly and not with a tolerance: the old position has to be left as it was, not
    // worked out again.
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    // Both frames out of view together add one false.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

// destroyWithTarget keeps its default here. The marker has to tell a target it never had, which it
// waits for, from one that it lost, which ends it.
TEST(FollowTarget, AMarkerWaitsForItsFirstTargetAndGoesWithIt) {
    Engine::World world;
    GameObject::Create("Main Camera")
        .AddComponent<Engine::Camera>()
        .gameObject()
        .SetTag(Engine::Camera::MainCameraTag);
    GameObject& markerObject = GameObject::Create("Marker", nullptr, true);
    auto& marker = markerObject.AddComponent<UIFollowTarget>();
    Engine::Ref<GameObject> alive(&markerObject);
    world.Step(0.02);
    world.Step(0.02);
    ASSERT_TRUE(alive);  // no target yet: nothing to go with
    GameObject& target = GameObject::Create("Enemy");
    marker.target = &target.transform();
    // This frame lets the marker see its target alive before the target is destroyed.
    world.Step(0.02);
    ASSERT_TRUE(alive);
    Engine::Object::Destroy(&target);
    world.Step(0.02);
    // The second step gives the marker an update with the target gone.
    world.Step(0.02);
    EXPECT_FALSE(alive);
}
