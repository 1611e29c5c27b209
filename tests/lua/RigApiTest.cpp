// Rigs from scripts: a rig graphic's animation state set, queued, cleared and slowed, completions and ends
// heard by script listeners with their track entries, and misuse refused.
#include <gtest/gtest.h>

#include <memory>

#include "LuaTestSupport.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/rig/RigGraphic.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;

namespace {

// Poses a one-bone rig from Lua and checks it from both sides: the animation state through script
// values, the bone's rotation through C++. "animation" turns the bone from 0 to 90 degrees in half
// a second, while "idle" lasts a second and moves nothing. Scripts find the graphic by its object
// name, Circle, and time passes only through world.Step. What listeners hear goes into Lua globals
// so that later chunks can read it.
const char* kRig = R"({"bones": [{"name": "root"}], "animations": {
    "animation": {"duration": 0.5, "bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90}]}}},
    "idle": {"duration": 1}}})";

struct RigApiTest : ::testing::Test {
    LuaTest::LogCapture log;
    Engine::World world;
    // Members are built in the order they are declared, so the world exists before this object is
    // created in it.
    Engine::Rig::RigGraphic& rig =
        Engine::GameObject::Create("Circle", nullptr, true).AddComponent<Engine::Rig::RigGraphic>();
    std::shared_ptr<Lua::LuaState> state = LuaTest::BoundState();
    RigApiTest() {
        rig.SetRigData(std::make_shared<const Engine::Rig::RigData>(Engine::Rig::ParseRigData(kRig)));
    }
    // Runs before the members are destroyed, so the state is disposed while the world and the rig
    // still exist.
    ~RigApiTest() override { state->Dispose(); }
};

}  // namespace

TEST_F(RigApiTest, ScriptsPlayARigAndHearItsCompletion) {
    // The listeners are added before the animation is set, so nothing can be missed. The queued
    // entry's delay of 0.25 counts from the end of the first animation: 0.5 + 0.25 = 0.75 s.
    Eval(*state,
         "rig = Engine.GameObject.Find('Circle'):GetComponent('RigGraphic') "
         "heard = {} "
         "rig.AnimationState.Complete:AddListener(function(e) heard[#heard + 1] = 'complete ' .. e.Animation "
         "end) "
         "rig.AnimationState.End:AddListener(function(e) heard[#heard + 1] = 'end ' .. e.Animation .. ' ' .. "
         "  e.TrackIndex end) "
         "local entry = rig.AnimationState:SetAnimation(0, 'animation', false) "
         "queued = rig.AnimationState:AddAnimation(0, 'idle', true, 0.25)");
    EXPECT_EQ(Eval(*state, "return rig.AnimationState:GetCurrent(0).Animation"), "animation");
    EXPECT_EQ(Eval(*state,
                   "return tostring(queued.Started) .. ' ' .. queued.Delay .. ' ' .. tostring(queued.Loop)"),
              "false 0.25 true");
    for (int i = 0; i < 6; ++i) world.Step(0.1);  // 0.6 s: completed at 0.5, "idle" waits till 0.75
    // Completion and end are separate: the finished animation remains current, holding its last
    // pose of 90 degrees, until "idle" takes over.
    EXPECT_EQ(Eval(*state, "return table.concat(heard, ',')"), "complete animation");
    EXPECT_NEAR(rig.PosedSkeleton()->bones()[0].rotation, 90, 1e-3f);
    // This brings the time to 0.8 s, past the change at 0.75, so "idle" has run for 0.05 s.
    // Formatting to two decimals hides the rounding of the summed steps.
    for (int i = 0; i < 2; ++i) world.Step(0.1);
    EXPECT_EQ(Eval(*state, "return table.concat(heard, ',')"), "complete animation,end animation 0");
    EXPECT_EQ(Eval(*state, "return rig.AnimationState:GetCurrent(0).Animation"), "idle");
    EXPECT_EQ(Eval(*state, "return string.format('%.2f', rig.AnimationState:GetCurrent(0).TrackTime)"),
              "0.05");
    EXPECT_EQ(Eval(*state, "return rig.AnimationState.Complete.listenerCount"), "1");
}

TEST_F(RigApiTest, ScriptsClearTracksAndSetTheTimeScale) {
    Eval(*state,
         "rig = Engine.GameObject.Find('Circle'):GetComponent('RigGraphic') "
         "rig.AnimationState.TimeScale = 0.5 "
         "rig.AnimationState:SetAnimation(1, 'animation', true)");
    world.Step(0.2);
    EXPECT_EQ(Eval(*state, "return rig.AnimationState.TimeScale"), "0.5");
    EXPECT_EQ(Eval(*state, "return string.format('%.2f', rig.AnimationState:GetCurrent(1).AnimationTime)"),
              "0.10");
    // At half speed 0.2 s of world time is 0.1 s of animation, a fifth of its length, so the bone
    // stands at 90 / 5 = 18 degrees.
    EXPECT_NEAR(rig.PosedSkeleton()->bones()[0].rotation, 18, 1e-3f);
    Eval(*state, "rig.AnimationState:ClearTrack(1)");
    EXPECT_EQ(Eval(*state, "return rig.AnimationState:GetCurrent(1)"), "nil");
    // Clearing the track puts the bone back to its unposed rotation without another step of the
    // world.
    EXPECT_FLOAT_EQ(rig.PosedSkeleton()->bones()[0].rotation, 0);
    Eval(*state, "rig.AnimationState:SetAnimation(0, 'idle', true) rig.AnimationState:ClearTracks()");
    EXPECT_EQ(Eval(*state, "return rig.AnimationState:GetCurrent(0)"), "nil");
}

// A name the rig does not have is answered with nil and a log line, so the script goes on. Wrong
// argument types, and assigning to AnimationState itself, raise Lua errors.
TEST_F(RigApiTest, UnknownNameGivesNilAndOneErrorAndMisuseRaises) {
    EXPECT_EQ(Eval(*state,
                   "return Engine.GameObject.Find('Circle'):GetComponent('RigGraphic').AnimationState"
                   ":SetAnimation(0, 'jump', false)"),
              "nil");
    EXPECT_EQ(log.Count("RigGraphic Circle: no animation named \"jump\""), 1);
    EXPECT_NE(ErrorOf(*state,
                      "Engine.GameObject.Find('Circle'):GetComponent('RigGraphic').AnimationState"
                      ":SetAnimation('zero', 'animation', false)"),
              "");
    EXPECT_NE(ErrorOf(*state,
                      "Engine.GameObject.Find('Circle'):GetComponent('RigGraphic').AnimationState"
                      ".Complete:AddListener(3)"),
              "");
    EXPECT_NE(
        ErrorOf(*state, "Engine.GameObject.Find('Circle'):GetComponent('RigGraphic').AnimationState = 1"),
        "");
}

TEST_F(RigApiTest, ScriptsNameTheRigDataAsset) {
    EXPECT_EQ(Eval(*state, "return Engine.GameObject.Find('Circle'):GetComponent('RigGraphic').rigData"), "");
    Eval(*state, "Engine.GameObject.Find('Circle'):GetComponent('RigGraphic').rigData = 'circle.rig.json'");
    EXPECT_EQ(rig.rigData(), "circle.rig.json");
    // The constructor had given this rig data directly, so null here shows that naming an asset
    // replaces it even when nothing is found under the name.
    EXPECT_EQ(rig.data(), nullptr);  // no lookup finds it here
}
