// The rig's animation state: loops wrap and complete per loop, a non-looping entry completes once and holds,
// queued entries start after the one before completes (plus their delay), clearing, time scale, and an
// unknown name that logs one error and plays nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/rig/AnimationState.h"
#include "engine/rig/RigData.h"
#include "engine/rig/Skeleton.h"

using namespace Engine;
using namespace Engine::Rig;

namespace {

// "move" keys the bone's x from 0 to 10 over a second; "turn" keys its rotation from 0 to 90 over 0.5 s.
const char* kRig = R"({"bones": [{"name": "b"}], "animations": {
    "move": {"duration": 1, "bones": {"b": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 10, "y": 0}]}}},
    "turn": {"duration": 0.5, "bones": {"b": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90}]}}},
    "lift": {"duration": 1, "bones": {"b": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 0, "y": 5}]}}}}})";

struct RigStateTest : ::testing::Test {
    std::shared_ptr<const RigData> rig = std::make_shared<const RigData>(ParseRigData(kRig));
    std::shared_ptr<AnimationState> state = std::make_shared<AnimationState>(rig);
    Skeleton skeleton{rig};
    std::vector<std::string> told;  // "complete move", "end move"
    std::vector<std::string> errors;

    void SetUp() override {
        state->Complete.AddListener(
            [this](TrackEntryPtr e) { told.push_back("complete " + e->animationName()); });
        state->End.AddListener([this](TrackEntryPtr e) { told.push_back("end " + e->animationName()); });
        Debug::SetLogCallback([this](const std::string& m, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(m);
        });
    }
    void TearDown() override { Debug::ClearLogCallback(); }
    void Step(int frames, float dt) {
        for (int i = 0; i < frames; ++i) state->Update(dt);
    }
    const Bone& Posed() {
        state->Apply(skeleton);
        skeleton.UpdateWorldTransform();
        return skeleton.bones()[0];
    }
};

}  // namespace

TEST_F(RigStateTest, LoopWrapsAndCompletesOncePerLoop) {
    ASSERT_NE(state->SetAnimation(0, "move", true), nullptr);
    Step(3, 0.25f);
    EXPECT_NEAR(Posed().x, 7.5f, 1e-4f);
    EXPECT_TRUE(told.empty());
    Step(2, 0.25f);  // 1.25 s: wrapped to 0.25
    EXPECT_NEAR(Posed().x, 2.5f, 1e-4f);
    EXPECT_EQ(told, (std::vector<std::string>{"complete move"}));
    Step(4, 0.25f);  // 2.25 s
    EXPECT_EQ(told, (std::vector<std::string>{"complete move", "complete move"}));
    EXPECT_NEAR(state->GetCurrent(0)->trackTime(), 2.25f, 1e-4f);
    // One long update past several loop ends tells one completion.
    state->Update(3.1f);
    EXPECT_EQ(told.size(), 3u);
    EXPECT_NEAR(Posed().x, 3.5f, 1e-3f);
}

TEST_F(RigStateTest, NonLoopingCompletesOnceAndHoldsItsLastPose) {
    TrackEntryPtr entry = state->SetAnimation(0, "move", false);
    Step(3, 0.25f);
    EXPECT_TRUE(told.empty());
    Step(1, 0.25f);  // exactly at its end
    EXPECT_EQ(told, (std::vector<std::string>{"complete move"}));
    Step(10, 0.25f);
    EXPECT_EQ(told, (std::vector<std::string>{"complete move"}));
    EXPECT_FLOAT_EQ(Posed().x, 10);
    EXPECT_EQ(state->GetCurrent(0), entry);  // it stays until replaced or cleared
}

TEST_F(RigStateTest, QueuedEntryStartsWhenTheOneBeforeCompletesCarryingTheTimeOver) {
    state->SetAnimation(0, "move", false);
    TrackEntryPtr next = state->AddAnimation(0, "turn", false);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->started());
    Step(3, 0.3f);  // 0.9 s
    EXPECT_EQ(state->GetCurrent(0)->animationName(), "move");
    state->Update(0.3f);  // 1.2 s: "move" completed at 1.0, "turn" has played 0.2 s
    EXPECT_EQ(state->GetCurrent(0), next);
    EXPECT_TRUE(next->started());
    EXPECT_NEAR(next->trackTime(), 0.2f, 1e-5f);
    EXPECT_EQ(told, (std::vector<std::string>{"complete move", "end move"}));
    const Bone& b = Posed();
    EXPECT_NEAR(b.rotation, 36, 1e-3f);
    EXPECT_FLOAT_EQ(b.x, 0);  // the track no longer keys x: the setup pose shows
    Step(2, 0.2f);
    EXPECT_EQ(told, (std::vector<std::string>{"complete move", "end move", "complete turn"}));
}

TEST_F(RigStateTest, QueueDelaysCountFromCompletionOrFromNowOnAnEmptyTrack) {
    // Behind a looping entry: at the end of the loop it is in, plus the delay.
    state->SetAnimation(0, "move", true);
    state->Update(1.5f);
    TrackEntryPtr next = state->AddAnimation(0, "turn", false, 0.25f);
    state->Update(0.7f);  // 2.2 s: the loop ends at 2.0, the delay runs to 2.25
    EXPECT_EQ(state->GetCurrent(0)->animationName(), "move");
    state->Update(0.1f);
    EXPECT_EQ(state->GetCurrent(0), next);
    EXPECT_NEAR(next->trackTime(), 0.05f, 1e-5f);

    // On an empty track the delay counts from now, and nothing plays meanwhile.
    TrackEntryPtr later = state->AddAnimation(1, "lift", false, 0.5f);
    state->Update(0.4f);
    EXPECT_EQ(state->GetCurrent(1), nullptr);
    state->Update(0.2f);
    EXPECT_EQ(state->GetCurrent(1), later);
    EXPECT_NEAR(later->trackTime(), 0.1f, 1e-5f);
    EXPECT_NEAR(Posed().y, 0.5f, 1e-4f);

    // Queued long after a non-looping entry completed: it starts after its delay from now.
    state->SetAnimation(2, "turn", false);
    state->Update(2);
    TrackEntryPtr third = state->AddAnimation(2, "move", false, 0.3f);
    state->Update(0.2f);
    EXPECT_NE(state->GetCurrent(2), third);
    state->Update(0.2f);
    EXPECT_EQ(state->GetCurrent(2), third);
    EXPECT_NEAR(third->trackTime(), 0.1f, 1e-5f);
}

TEST_F(RigStateTest, SeveralQueuedEntriesPlayInTurnWithinOneLongUpdate) {
    state->SetAnimation(0, "turn", false);
    state->AddAnimation(0, "turn", false);
    TrackEntryPtr last = state->AddAnimation(0, "move", false);
    state->Update(1.25f);  // 0.5 + 0.5, then 0.25 into "move"
    EXPECT_EQ(state->GetCurrent(0), last);
    EXPECT_NEAR(last->trackTime(), 0.25f, 1e-5f);
    EXPECT_EQ(told, (std::vector<std::string>{"complete turn", "end turn", "complete turn", "end turn"}));
}

TEST_F(RigStateTest, ClearEndsTheEntryDropsTheQueueAndReturnsToSetupPose) {
    state->SetAnimation(0, "move", true);
    state->AddAnimation(0, "turn", false);
    state->SetAnimation(1, "turn", true);
    Step(2, 0.2f);
    EXPECT_NEAR(Posed().x, 4, 1e-4f);
    state->ClearTrack(0);
    EXPECT_EQ(told, (std::vector<std::string>{"end move"}));
    EXPECT_EQ(state->GetCurrent(0), nullptr);
    Step(10, 0.25f);  // the dropped "turn" never starts
    EXPECT_EQ(state->GetCurrent(0), nullptr);
    EXPECT_FLOAT_EQ(Posed().x, 0);
    EXPECT_GT(Posed().rotation, 0);
    told.clear();
    state->ClearTracks();
    EXPECT_EQ(told, (std::vector<std::string>{"end turn"}));
    EXPECT_FLOAT_EQ(Posed().rotation, 0);
    state->ClearTrack(7);  // nothing there: nothing happens
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(RigStateTest, HigherTrackWinsWhatBothKey) {
    state->SetAnimation(0, "move", true);
    state->SetAnimation(1, "lift", true);
    state->SetAnimation(2, "turn", true);
    state->Update(0.25f);
    const Bone& b = Posed();
    EXPECT_FLOAT_EQ(b.x, 0);  // both move and lift key translate: lift's x (0) wins
    EXPECT_NEAR(b.y, 1.25f, 1e-4f);
    EXPECT_NEAR(b.rotation, 45, 1e-3f);  // keyed by one track only
}

TEST_F(RigStateTest, SettingAnotherAnimationEndsTheOneBefore) {
    TrackEntryPtr first = state->SetAnimation(0, "move", false);
    state->AddAnimation(0, "lift", false);
    Step(1, 0.5f);
    TrackEntryPtr second = state->SetAnimation(0, "turn", false);
    EXPECT_EQ(told, (std::vector<std::string>{"end move"}));
    EXPECT_EQ(state->GetCurrent(0), second);
    Step(4, 0.5f);  // "lift" was dropped with the queue
    EXPECT_EQ(state->GetCurrent(0), second);
}

TEST_F(RigStateTest, TimeScaleSpeedsSlowsAndStops) {
    state->SetAnimation(0, "move", false);
    state->timeScale = 2;
    state->Update(0.25f);
    EXPECT_NEAR(Posed().x, 5, 1e-4f);
    state->timeScale = 0;
    state->Update(1);
    EXPECT_NEAR(Posed().x, 5, 1e-4f);
    state->timeScale = -1;  // time never runs back
    state->Update(1);
    EXPECT_NEAR(Posed().x, 5, 1e-4f);
    state->timeScale = 0.5f;
    state->Update(0.5f);
    EXPECT_NEAR(Posed().x, 7.5f, 1e-4f);
    state->timeScale = 1;
    state->Update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR(Posed().x, 7.5f, 1e-4f);
}

TEST_F(RigStateTest, UnknownNameLogsOneErrorAndPlaysNothing) {
    TrackEntryPtr playing = state->SetAnimation(0, "move", true);
    state->Update(0.25f);
    EXPECT_EQ(state->SetAnimation(0, "jump", false), nullptr);
    EXPECT_EQ(errors, (std::vector<std::string>{"AnimationState: no animation named \"jump\""}));
    EXPECT_EQ(state->GetCurrent(0), playing);  // what played goes on
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(state->AddAnimation(1, "jump", false), nullptr);
    EXPECT_EQ(errors.size(), 2u);
    state->Update(0.5f);
    EXPECT_EQ(state->GetCurrent(1), nullptr);
    EXPECT_NEAR(Posed().x, 7.5f, 1e-4f);

    // Without data every name is unknown.
    AnimationState empty;
    empty.SetLogName("RigGraphic Circle");
    EXPECT_EQ(empty.SetAnimation(0, "animation", false), nullptr);
    EXPECT_EQ(errors.back(), "RigGraphic Circle: no animation named \"animation\"");
    EXPECT_EQ(empty.SetAnimation(-1, "move", false), nullptr);
    EXPECT_EQ(errors.back(), "RigGraphic Circle: track -1 is negative");
}

TEST_F(RigStateTest, ListenerMayChangeTheStateWhileItIsTold) {
    // A completion listener that queues the next animation and one that clears: both land after the update.
    state->Complete.AddListener([this](TrackEntryPtr e) {
        if (e->animationName() == "turn") state->SetAnimation(0, "move", false);
    });
    state->End.AddListener([this](TrackEntryPtr e) {
        if (e->animationName() == "move") state->ClearTracks();
    });
    state->SetAnimation(0, "turn", false);
    state->Update(0.6f);
    EXPECT_EQ(state->GetCurrent(0)->animationName(), "move");
    EXPECT_EQ(told, (std::vector<std::string>{"complete turn", "end turn"}));
    state->SetAnimation(0, "lift", false);  // "move" ends, and its listener clears the tracks
    EXPECT_EQ(state->GetCurrent(0), nullptr);
    EXPECT_EQ(told, (std::vector<std::string>{"complete turn", "end turn", "end move", "end lift"}));
}
