// The tween library: timing, easing, sequences, kills and target death, in game time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::Tweening;

namespace {

// The world is declared before the object because members are initialised in that order, and it
// has to exist when the object is created. With the default step, n frames are n / 10 seconds of
// game time at time scale 1.
struct TweenTest : ::testing::Test {
    World world;
    GameObject& object = GameObject::Create("Moved", nullptr, true);
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
};

}  // namespace

// OutQuad halfway is 1 - 0.5 * 0.5 = 0.75, hence 7.5 of 10. The later frames overshoot the
// one-second duration, and the exact comparison with 10 requires the end value itself, with no
// rounding left over from interpolation.
TEST_F(TweenTest, MovesWithTheDefaultEaseAndEndsExactly) {
    auto tween = MoveLocalX(object.transform(), 10, 1.0f);
    EXPECT_EQ(object.transform().localPosition().x, 0);  // nothing until a frame runs
    Frames(5);                                           // 0.5 s in
    EXPECT_NEAR(object.transform().localPosition().x, 10 * Apply(Ease::OutQuad, 0.5f), 1e-4);
    EXPECT_NEAR(object.transform().localPosition().x, 7.5f, 1e-4);
    Frames(10);
    EXPECT_EQ(object.transform().localPosition().x, 10);
    EXPECT_TRUE(tween->IsComplete());
    EXPECT_EQ(PlayingCount(), 0u);
}

// A tenth of the one-second duration has passed, so a linear move to 4 stands at 0.4.
TEST_F(TweenTest, RunsInGameTime) {
    MoveLocalY(object.transform(), 4, 1.0f)->SetEase(Ease::Linear);
    world.timeScale = 0.5;
    Frames(2);  // 0.2 s of real frames, 0.1 s of game time
    EXPECT_NEAR(object.transform().localPosition().y, 0.4f, 1e-4);
}

TEST_F(TweenTest, EasesMapTheEndsToTheEnds) {
    // Walks the enum by number, so it covers the eases up to InOutSine; one declared after it
    // would need the bound moved.
    for (int e = 0; e <= static_cast<int>(Ease::InOutSine); ++e) {
        auto ease = static_cast<Ease>(e);
        EXPECT_NEAR(Apply(ease, 0), 0, 1e-6) << EaseName(ease);
        EXPECT_NEAR(Apply(ease, 1), 1, 1e-6) << EaseName(ease);
        EXPECT_EQ(EaseFromName(EaseName(ease)), ease);
    }
    EXPECT_FALSE(EaseFromName("Bounce").has_value());
}

// The start value is read when the delay ends, not when the tween is made. From 6, half of the way
// to 10 is 8; a start captured at creation would have given 5.
TEST_F(TweenTest, StartsFromWhatTheTargetHoldsWhenItBegins) {
    MoveLocalX(object.transform(), 10, 1.0f)->SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(1);
    object.transform().SetLocalPosition({6, 0, 0});  // changed during the delay
    Frames(4);                                       // 0.5 s delay over, 0 s played
    EXPECT_NEAR(object.transform().localPosition().x, 6, 1e-4);
    Frames(5);
    EXPECT_NEAR(object.transform().localPosition().x, 8, 1e-4);
}

TEST_F(TweenTest, SequencePlaysAppendedPiecesInTurnAndJoinedOnesTogether) {
    auto& rect = *object.rectTransform();
    auto& other = GameObject::Create("Other");
    auto sequence = NewSequence();
    std::vector<std::string> calls;
    sequence->Append(MoveAnchoredX(rect, 10, 0.2f))
        .Join(MoveLocalY(other.transform(), 5, 0.2f))
        .AppendInterval(0.2f)
        .AppendCallback([&] { calls.push_back("cb@" + std::to_string(rect.anchoredPosition().y)); })
        .Append(MoveAnchoredY(rect, 3, 0.2f));
    sequence->OnComplete([&] { calls.push_back("done"); });
    EXPECT_FLOAT_EQ(sequence->duration(), 0.6f);
    Frames(2);  // 0.2 s: the first two ended together
    EXPECT_FLOAT_EQ(rect.anchoredPosition().x, 10);
    EXPECT_FLOAT_EQ(other.transform().localPosition().y, 5);
    EXPECT_EQ(rect.anchoredPosition().y, 0);
    Frames(2);  // the interval
    EXPECT_EQ(calls, (std::vector<std::string>{"cb@0.000000"}));
    Frames(2);
    EXPECT_FLOAT_EQ(rect.anchoredPosition().y, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"cb@0.000000", "done"}));
    EXPECT_TRUE(sequence->IsComplete());
}

TEST_F(TweenTest, FadesAGraphicsAlpha) {
    auto& image = object.AddComponent<UI::Image>();
    Fade(image, 0, 0.5f)->SetEase(Ease::Linear);
    Frames(2);
    // 0.2 s of 0.5 s is 0.4 of the way from alpha 1 to 0.
    EXPECT_NEAR(image.color.a, 0.6f, 1e-4);
    Frames(5);
    EXPECT_EQ(image.color.a, 0);
}

TEST_F(TweenTest, KillStopsWhereItIsOrJumpsToTheEnd) {
    bool completed = false;
    auto stopped = MoveLocalX(object.transform(), 10, 1.0f);
    stopped->SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    Frames(3);
    // Without the flag to complete, the value stays where the last frame left it and OnComplete is
    // not called.
    stopped->Kill();
    float where = object.transform().localPosition().x;
    Frames(3);
    EXPECT_EQ(object.transform().localPosition().x, where);
    EXPECT_FALSE(completed);

    auto finished = MoveLocalZ(object.transform(), 4, 1.0f);
    finished->OnComplete([&] { completed = true; });
    Frames(2);
    // The return value counts the tweens ended. The one killed earlier on the same transform no
    // longer counts, which leaves 1. Passing true applies the end value and calls OnComplete at
    // once, with no frame in between.
    EXPECT_EQ(KillTweensOf(object.transform(), true), 1);
    EXPECT_EQ(object.transform().localPosition().z, 4);
    EXPECT_TRUE(completed);
}

TEST_F(TweenTest, DiesWithItsTargetCallingNothing) {
    bool called = false;
    auto& doomed = GameObject::Create("Doomed");
    auto tween = MoveLocalX(doomed.transform(), 10, 1.0f);
    tween->OnComplete([&] { called = true; });
    auto sequence = NewSequence();
    sequence->Append(MoveLocalX(doomed.transform(), 3, 0.1f)).Append(MoveLocalX(object.transform(), 2, 0.1f));
    Frames(2);
    Object::Destroy(&doomed);
    Frames(5);
    // Only 0.7 s of the tween's 1 s have passed, so it is inactive because its target died, not
    // because it ran out.
    EXPECT_FALSE(tween->IsActive());
    EXPECT_FALSE(called);
    // The sequence goes on with its other pieces.
    EXPECT_EQ(object.transform().localPosition().x, 2);
    EXPECT_TRUE(sequence->IsComplete());
}

// The first tween ends within the first frame, and its callback makes the second during that same
// update. The second must not take a share of that frame's time: y stays 0 until the next step,
// whose 0.1 s plays it whole.
TEST_F(TweenTest, ATweenMadeInACallbackWaitsForTheNextFrame) {
    auto first = MoveLocalX(object.transform(), 1, 0.1f);
    std::shared_ptr<Tweener<float>> second;
    first->OnComplete([&] { second = MoveLocalY(object.transform(), 1, 0.1f); });
    Frames(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(object.transform().localPosition().y, 0);
    Frames(1);
    EXPECT_EQ(object.transform().localPosition().y, 1);
}
