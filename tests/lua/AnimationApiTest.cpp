// Curves, the animation player and tweens from scripts.
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/Animation.h"
#include "engine/GameObject.h"
#include "engine/World.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;

// A key may be written as a {time, value} pair or as a Keyframe, and one call can mix both. Time
// 1.5 lies halfway between (0, 0) and (3, 40), so the value is 20. The keys come back counted from
// 1, so keys[2] is the second one, with value 40.
TEST(AnimationApi, ScriptsBuildAndEvaluateCurves) {
    Engine::World world;
    auto state = LuaTest::BoundState();
    EXPECT_EQ(Eval(*state,
                   "local c = Engine.AnimationCurve.New({0, 0}, Engine.Keyframe.New(3, 40)) "
                   "return c:Evaluate(1.5) .. ' ' .. c.length .. ' ' .. c.keys[2].value"),
              "20 2 40");
    EXPECT_EQ(Eval(*state, "return Engine.AnimationCurve.Linear(0, 0, 1, 2):Evaluate(0.25)"), "0.5");
    // Past its last key a curve holds that key's value, so a single key at time 1 still gives 5 at
    // time 9. A curve without keys evaluates to 0.
    EXPECT_EQ(Eval(*state, "local c = Engine.AnimationCurve.New() c:AddKey(1, 5) return c:Evaluate(9)"), "5");
    EXPECT_EQ(Eval(*state, "return Engine.AnimationCurve.New():Evaluate(1)"), "0");
    state->Dispose();
}

TEST(AnimationApi, ScriptsTweenAndSequenceWithCallbacks) {
    Engine::World world;
    auto& moved = Engine::GameObject::Create("Moved", nullptr, true);
    auto state = LuaTest::BoundState();
    Eval(*state,
         "local t = Engine.GameObject.Find('Moved').transform "
         "done = {} "
         "local s = Engine.Tween.Sequence() "
         "s:Append(Engine.Tween.MoveLocalX(t, 10, 0.2):SetEase(Engine.Ease.Linear)) "
         " :AppendCallback(function() done[#done + 1] = 'mid' end) "
         " :Append(Engine.Tween.MoveAnchoredY(t, 4, 0.2)) "
         "s:OnComplete(function() done[#done + 1] = 'end' end)");
    // Three steps make 0.3 s: the first move (0.2 s) has ended and the callback after it has run,
    // while the second move is about halfway, so 'end' must still be absent.
    for (int i = 0; i < 3; ++i) world.Step(0.1);
    EXPECT_FLOAT_EQ(moved.transform().localPosition().x, 10);
    EXPECT_EQ(Eval(*state, "return table.concat(done, ',')"), "mid");
    // The total is now 0.6 s, more than the 0.4 s both moves take together, so OnComplete has run
    // too.
    for (int i = 0; i < 3; ++i) world.Step(0.1);
    EXPECT_FLOAT_EQ(moved.rectTransform()->anchoredPosition().y, 4);
    EXPECT_EQ(Eval(*state, "return table.concat(done, ',')"), "mid,end");
    EXPECT_NE(ErrorOf(*state, "Engine.Tween.MoveLocalX(nil, 1, 1)"), "");
    EXPECT_NE(
        ErrorOf(*state, "Engine.Tween.Scale(Engine.GameObject.Find('Moved').transform, 2, 1):SetEase(99)"),
        "");
    state->Dispose();
}

TEST(AnimationApi, ScriptsPlayTheDefaultClip) {
    Engine::World world;
    auto& go = Engine::GameObject::Create("Cam");
    auto& animation = go.AddComponent<Engine::Animation>();
    Engine::AnimationClip clip;
    clip.name = "shake";
    clip.curves.push_back({"", "localPosition.y", Engine::AnimationCurve::Linear(0, 0, 1, 1)});
    animation.AddClip(clip);
    animation.clip = "shake";
    auto state = LuaTest::BoundState();
    // Play() takes the clip named in animation.clip, and isPlaying is true at once, before any
    // world step. An unknown clip name returns false instead of raising an error.
    EXPECT_EQ(Eval(*state,
                   "local a = Engine.GameObject.Find('Cam'):GetComponent('Animation') "
                   "return tostring(a:Play()) .. tostring(a.isPlaying) .. tostring(a:Play('none'))"),
              "truetruefalse");
    state->Dispose();
}
