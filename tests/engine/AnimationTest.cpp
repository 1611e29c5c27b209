// The animation player: clips from documents, sampling in game time, wrap modes, events, the default clip.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace Engine;

namespace {

// Loads an object with an Animation component and two clips from a JSON scene, advances the world
// in fixed steps and checks the transforms and events that result. Each world step moves the
// playing clip on, which writes sampled curve values to the object or to a child named by path,
// and sends the clip's events as messages. EventCatcher receives those messages and appends them
// to a list owned by the fixture. Two further tests cover clip documents that must be refused and
// the limits of a renderer's sorting order.
struct EventCatcher : Component {
    std::vector<std::string>* seen = nullptr;
    std::string TypeName() const override { return "EventCatcher"; }
    EventCatcher() {
        RegisterMessage("Show", [this](const MessageArg& arg) {
            if (seen) seen->push_back("Show:" + MessageString(arg));
        });
    }
};

// Slopes equal to the rise over the one-second span make a curve linear, so x = 10t in shake and z
// = 360t in spin. The scale keys give no slopes, so the tests check that curve only at its end.
const char* kScene = R"({"objects": [{"name": "Cam", "children": [{"name": "Arm"}], "components": [
    {"type": "Animation", "fields": {"clip": "shake", "clips": [
        {"name": "shake", "curves": [
            {"property": "localPosition.x", "keys": [[0, 0, 0, 10], [1, 10, 10, 0]]},
            {"path": "Arm", "property": "localScale.y", "keys": [[0, 1], [1, 3]]}],
         "events": [{"time": 0.5, "function": "Show", "parameter": "half"}]},
        {"name": "spin", "wrapMode": "Loop", "curves": [
            {"property": "localEulerAngles.z", "keys": [[0, 0, 0, 360], [1, 360, 360, 0]]}],
         "events": [{"time": 0, "function": "Show", "parameter": "lap"}]}]}}]}]})";

struct AnimationTest : ::testing::Test {
    std::vector<std::string> seen;  // outlives the world
    World world;
    GameObject* cam = nullptr;
    Animation* animation = nullptr;
    void SetUp() override {
        ComponentRegistry::Register<Animation>("Animation");
        cam = SceneLoader::Load(nlohmann::json::parse(kScene)).front();
        animation = cam->GetComponent<Animation>();
        // The catcher sits on the same object as the Animation, which is where the clip's events
        // arrive. Until seen is set, it ignores messages.
        cam->AddComponent<EventCatcher>().seen = &seen;
    }
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
};

}  // namespace

TEST_F(AnimationTest, PlaysTheDefaultClipOnItsOwnAndEndsAtItsLastKey) {
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetClipCount(), 2);
    Frames(1);  // started before the first frame, then 0.1 s
    EXPECT_TRUE(animation->IsPlaying("shake"));
    Frames(4);
    EXPECT_NEAR(cam->transform().localPosition().x, 5, 1e-4);  // linear slopes: 10 t
    EXPECT_EQ(seen, (std::vector<std::string>{"Show:half"}));
    // This brings the total to 1.5 s, past the clip's end at 1 s. Position and scale must rest
    // exactly on their last keys, not where the final step happened to sample them.
    Frames(10);
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_NEAR(cam->transform().localPosition().x, 10, 1e-5);
    EXPECT_NEAR(cam->transform().Find("Arm")->localScale().y, 3, 1e-5);
    EXPECT_EQ(seen.size(), 1u);  // the event fires once
}

TEST_F(AnimationTest, LoopingClipWrapsAndFiresItsEventEachLap) {
    ASSERT_TRUE(animation->Play("spin"));
    // An event at time 0 fires inside Play itself, before a frame has run.
    EXPECT_EQ(seen, (std::vector<std::string>{"Show:lap"}));
    Frames(25);  // 2.5 laps
    EXPECT_TRUE(animation->IsPlaying("spin"));
    // After 2.5 s the clip is halfway through its third lap, so z = 360 * 0.5 = 180.
    EXPECT_NEAR(cam->transform().localEulerAngles().z, 180, 1e-2);
    // One event comes from Play and one from each wrap, at 1 s and 2 s.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(AnimationTest, AnUnknownClipPlaysNothing) {
    animation->Stop();
    EXPECT_FALSE(animation->Play("missing"));
    EXPECT_FALSE(animation->isPlaying());
}

TEST(AnimationDocument, RefusesBadClipsAsSceneErrors) {
    World world;
    ComponentRegistry::Register<Animation>("Animation");
    // In order: clips that aren't a list, an unknown wrap mode, a curve without a property, a key
    // with a single number, and an event without a function.
    for (const char* clips : {R"("nope")", R"([{"name": "a", "wrapMode": "Sideways"}])",
                              R"([{"name": "a", "curves": [{"keys": []}]}])",
                              R"([{"name": "a", "curves": [{"property": "alpha", "keys": [[0]]}]}])",
                              R"([{"name": "a", "events": [{"time": 1}]}])"}) {
        std::string scene = std::string(R"({"objects": [{"name": "A", "components": [{"type": "Animation",
            "fields": {"clips": )") +
                            clips + "}}]}]}";
        EXPECT_THROW(SceneLoader::Load(nlohmann::json::parse(scene)), SceneError) << clips;
    }
}

TEST(MeshRenderer, ClampsItsSortingOrderToSixteenBits) {
    World world;
    auto& renderer = GameObject::Create("R").AddComponent<MeshRenderer>();
    // Clamping matters here because plain narrowing would wrap: -40000 would become 25536 and sort
    // on the wrong side of 0.
    for (auto [in, out] : {std::pair{5, 5}, {-40000, -32768}, {40000, 32767}}) {
        renderer.SetSortingOrder(in);
        EXPECT_EQ(renderer.sortingOrder(), out);
    }
}
