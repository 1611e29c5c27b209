// Curve evaluation and the document form of curves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/AnimationCurve.h"
#include "engine/CurveJson.h"

using Engine::AnimationCurve;
using Engine::Keyframe;

// Checks how a curve turns sorted keys into values, and how curves are read from and written to
// JSON. A Keyframe lists time, value, incoming slope and outgoing slope, and the value between two
// keys depends on the outgoing slope of the left one and the incoming slope of the right one. The
// remaining cases cover the edges: times outside the keys, no keys, duplicate times, non-finite
// numbers and malformed documents.
TEST(AnimationCurve, EvaluatesFlatKeysAsSmoothStepAndHoldsOutside) {
    AnimationCurve curve({{0, 0, 0, 0}, {3, 40, 0, 0}});
    struct Case {
        float time, value;
    };
    // With flat slopes the value is 40(3u² - 2u³), where u = time / 3. At 0.75, u is 0.25, which
    // gives 40(0.1875 - 0.03125) = 6.25.
    for (Case c : {Case{-1, 0}, Case{0, 0}, Case{1.5f, 20}, Case{0.75f, 40 * (3 * 0.0625f - 2 * 0.015625f)},
                   Case{3, 40}, Case{10, 40}})
        EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-4) << "at " << c.time;
}

TEST(AnimationCurve, UsesTheKeysSlopesBetweenThem) {
    // A linear curve: value = 2t between 0 and 1, whatever u.
    AnimationCurve line = AnimationCurve::Linear(0, 0, 1, 2);
    for (float t : {0.1f, 0.25f, 0.5f, 0.9f}) EXPECT_NEAR(line.Evaluate(t), 2 * t, 1e-5) << t;
    // Slopes change the shape but never the ends.
    AnimationCurve steep({{0, 0, 0, 10}, {1, 1, 10, 0}});
    EXPECT_NEAR(steep.Evaluate(0), 0, 1e-6);
    EXPECT_NEAR(steep.Evaluate(1), 1, 1e-6);
    // At 0.1 the steep curve gives about 0.75, while the right side is 0.2 / 2 + 0.2 = 0.3. A
    // curve that ignored its slopes would give only 0.028.
    EXPECT_GT(steep.Evaluate(0.1f), line.Evaluate(0.1f) / 2 + 0.2f);
}

TEST(AnimationCurve, EmptyIsZeroAndOneKeyIsConstant) {
    EXPECT_EQ(AnimationCurve().Evaluate(5), 0);
    AnimationCurve one({{2, 7, 0, 0}});
    EXPECT_EQ(one.Evaluate(-100), 7);
    EXPECT_EQ(one.Evaluate(100), 7);
    EXPECT_EQ(one.Duration(), 2);
}

TEST(AnimationCurve, KeepsKeysSortedAndRefusesASecondKeyAtOneTime) {
    AnimationCurve curve({{1, 10, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(curve.keys().front().time, 0);
    // AddKey returns the index of the new key in time order, here between 0 and 1, or -1 when the
    // time is taken. The first value, 5, then stays.
    EXPECT_EQ(curve.AddKey(0.5f, 5), 1);
    EXPECT_EQ(curve.AddKey(0.5f, 6), -1);
    EXPECT_EQ(curve.length(), 3);
    EXPECT_NEAR(curve.Evaluate(0.5f), 5, 1e-6);
    curve.RemoveKey(7);  // out of range: nothing
    EXPECT_EQ(curve.length(), 3);
}

TEST(AnimationCurve, NonFiniteInputNeverSpreads) {
    AnimationCurve curve({{0, 1, 0, 0}, {1, 2, 0, 0}});
    // A NaN time gives the first key's value.
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 1);
    // An infinite slope is a step: the value holds until the next key.
    AnimationCurve step({{0, 1, 0, std::numeric_limits<float>::infinity()}, {1, 2, 0, 0}});
    EXPECT_EQ(step.Evaluate(0.5f), 1);
    AnimationCurve nanKey({{std::numeric_limits<float>::quiet_NaN(), 5, 0, 0}, {1, 2, 0, 0}});
    // A key whose time is NaN can't be sorted, so it is dropped.
    EXPECT_EQ(nanKey.length(), 1);
}

TEST(CurveJson, ReadsBothKeyFormsAndWritesWhatItReads) {
    auto json = nlohmann::json::parse(R"([[0, 0], {"time": 3, "value": 40, "inTangent": 1}, [4, 1, 2, 3]])");
    AnimationCurve curve = Engine::CurveFromJson(json);
    ASSERT_EQ(curve.length(), 3);
    // The document left out outTangent, which reads as 0.
    EXPECT_EQ(curve.keys()[1], (Keyframe{3, 40, 1, 0}));
    EXPECT_EQ(curve.keys()[2], (Keyframe{4, 1, 2, 3}));
    EXPECT_EQ(Engine::CurveFromJson(Engine::CurveToJson(curve)), curve);
}

TEST(CurveJson, RefusesMalformedKeys) {
    for (const char* text :
         {R"({"time": 0})", R"([[0]])", R"([[0, "a"]])", R"([{"value": 1}])", R"([7])", R"([[0, 1, 2]])"}) {
        EXPECT_THROW(Engine::CurveFromJson(nlohmann::json::parse(text)), std::invalid_argument) << text;
    }
}
