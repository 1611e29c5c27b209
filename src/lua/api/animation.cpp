// Script bindings of animation: Engine.AnimationCurve and Engine.Keyframe, the Engine.Animation player,
// Engine.MeshRenderer, and the tween library (Engine.Tween, Engine.Sequence, Engine.Ease).
#include "engine/Animation.h"

#include <memory>

#include "engine/AnimationCurve.h"
#include "engine/MeshRenderer.h"
#include "engine/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Widgets.h"
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"
#include "lua/binding/Delegate.h"

namespace Lua::Api {
namespace {

using Engine::AnimationCurve;
using Engine::Keyframe;
namespace Tw = Engine::Tweening;

// --- curves ----------------------------------------------------------------------------------------------

int NewKeyframe(lua_State* L) {
    // Each number defaults to 0, so Keyframe.New(0.5) gives a key at time 0.5 with value 0 and
    // both tangents 0.
    Args a(L);
    auto key = std::make_shared<Keyframe>(
        Keyframe{static_cast<float>(a.Number(1, 0)), static_cast<float>(a.Number(2, 0)),
                 static_cast<float>(a.Number(3, 0)), static_cast<float>(a.Number(4, 0))});
    PushShared(L, std::move(key));
    return 1;
}

// Engine.AnimationCurve.New(key, key, ...): keys as Keyframes or as tables {time, value [, in, out]}.
Keyframe KeyAt(lua_State* L, int i) {
    if (lua_istable(L, i)) {
        float n[4] = {0, 0, 0, 0};
        // Lua slots count from 1, hence k + 1. A missing or non-numeric slot keeps its 0, so {0.5,
        // 2} becomes time 0.5, value 2 and both tangents 0.
        for (int k = 0; k < 4; ++k) {
            lua_rawgeti(L, i, k + 1);
            if (lua_isnumber(L, -1)) n[k] = static_cast<float>(lua_tonumber(L, -1));
            // Popping each slot keeps the stack level. NewCurve reads lua_gettop on every pass, so
            // a value left here would be taken for one more key.
            lua_pop(L, 1);
        }
        return {n[0], n[1], n[2], n[3]};
    }
    // Returned by value: the curve gets its own copy, and later changes to the script's Keyframe
    // do not reach it.
    return *Args(L).Object<Keyframe>(i);
}

// Arguments become keys in the order given, and KeyAt decides the form of each one, so Keyframes
// and tables can be mixed in a call. No arguments gives a curve built from an empty list.
int NewCurve(lua_State* L) {
    std::vector<Keyframe> keys;
    for (int i = 1; i <= lua_gettop(L); ++i) keys.push_back(KeyAt(L, i));
    PushShared(L, std::make_shared<AnimationCurve>(std::move(keys)));
    return 1;
}

// A static function has no object in front, so the four numbers start at argument 1 and go to
// AnimationCurve::Linear in the script's order.
int CurveLinear(lua_State* L) {
    Args a(L);
    PushShared(L, std::make_shared<AnimationCurve>(AnimationCurve::Linear(
                      static_cast<float>(a.Number(1)), static_cast<float>(a.Number(2)),
                      static_cast<float>(a.Number(3)), static_cast<float>(a.Number(4)))));
    return 1;
}

int CurveEaseInOut(lua_State* L) {
    Args a(L);
    PushShared(L, std::make_shared<AnimationCurve>(AnimationCurve::EaseInOut(
                      static_cast<float>(a.Number(1)), static_cast<float>(a.Number(2)),
                      static_cast<float>(a.Number(3)), static_cast<float>(a.Number(4)))));
    return 1;
}

int CurveEvaluate(lua_State* L) {
    Args a(L);
    // In a method call argument 1 is the curve itself, so the time is argument 2.
    Push(L, a.Self<AnimationCurve>().Evaluate(static_cast<float>(a.Number(2))));
    return 1;
}

int CurveAddKey(lua_State* L) {
    Args a(L);
    AnimationCurve& c = a.Self<AnimationCurve>();
    // The count includes the curve: c:AddKey(0.5, 1) has 3 arguments and is read as time and
    // value, while c:AddKey(key) has 2 and goes through KeyAt, which takes a table as well.
    if (a.Count() >= 3) {
        Push(L, c.AddKey(static_cast<float>(a.Number(2)), static_cast<float>(a.Number(3))));
    } else {
        Push(L, c.AddKey(KeyAt(L, 2)));
    }
    return 1;
}

int CurveKeys(lua_State* L) {
    const auto& keys = Args(L).Self<AnimationCurve>().keys();
    lua_createtable(L, static_cast<int>(keys.size()), 0);
    for (size_t i = 0; i < keys.size(); ++i) {
        // Each entry is a fresh copy, so writing to c.keys[1].value leaves the curve as it was.
        // Changing a curve takes AddKey or RemoveKey.
        PushShared(L, std::make_shared<Keyframe>(keys[i]));
        // Index 0 of the vector goes to slot 1 of the table, as Lua arrays expect; lua_rawseti
        // also pops the key, so the table is on top again for the next pass.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int CurveLength(lua_State* L) {
    Push(L, Args(L).Self<AnimationCurve>().length());
    return 1;
}

int CurveRemoveKey(lua_State* L) {
    Args a(L);
    // The index is handed on as given, with no shift from the 1-based positions of the keys table.
    a.Self<AnimationCurve>().RemoveKey(a.Int(2));
    return 0;
}

// The field is a template argument, so each Keyframe member gets a plain function of its own that
// Lua can call, with no captured data.
template <float Keyframe::*Member>
int KeyGet(lua_State* L) {
    Push(L, Args(L).Self<Keyframe>().*Member);
    return 1;
}

// The counterpart of KeyGet: the object is argument 1 and the assigned value argument 2. It writes
// into the script's own Keyframe, not into a curve the key was added to.
template <float Keyframe::*Member>
int KeySet(lua_State* L) {
    Args a(L);
    a.Self<Keyframe>().*Member = static_cast<float>(a.Number(2));
    return 0;
}

// --- animation player ------------------------------------------------------------------------------------

int AnimationPlay(lua_State* L) {
    Args a(L);
    auto& player = a.Self<Engine::Animation>();
    // player:Play() uses the overload without a name; a second argument is read as the name of
    // what to play.
    Push(L, a.IsNone(2) ? player.Play() : player.Play(a.String(2)));
    return 1;
}

// Asks about one named clip, unlike the isPlaying property, which takes no name.
int AnimationIsPlaying(lua_State* L) {
    Args a(L);
    Push(L, a.Self<Engine::Animation>().IsPlaying(a.String(2)));
    return 1;
}

// --- tweens ----------------------------------------------------------------------------------------------

template <class T>
int TweenSetEase(lua_State* L) {
    Args a(L);
    T& t = a.Self<T>();
    int ease = a.Int(2);
    // Checked before the cast, so a bad number such as -1 raises an argument error and never
    // becomes an Ease. InOutSine is the upper bound and has to stay the last enumerator; an ease
    // added after it needs a new bound here and an entry in the Engine.Ease table.
    if (ease < 0 || ease > static_cast<int>(Tw::Ease::InOutSine))
        throw ArgError(2, "not an Engine.Ease value");
    t.SetEase(static_cast<Tw::Ease>(ease));
    lua_pushvalue(L, 1);  // the results lie above the arguments
    return 1;
}

// Like the other setters it returns the tween itself, so a script can chain calls:
// t:SetEase(e):SetDelay(0.5).
template <class T>
int TweenSetDelay(lua_State* L) {
    Args a(L);
    a.Self<T>().SetDelay(static_cast<float>(a.Number(2)));
    lua_pushvalue(L, 1);  // the results lie above the arguments
    return 1;
}

template <class T>
int TweenOnComplete(lua_State* L) {
    Args a(L);
    T& t = a.Self<T>();
    // Create<> with an empty type list wraps the Lua function at argument 2 as a callback that
    // takes no arguments.
    t.OnComplete(DelegateFactory::Create<>(L, 2));
    lua_pushvalue(L, 1);  // the results lie above the arguments
    return 1;
}

template <class T>
int TweenKill(lua_State* L) {
    Args a(L);
    // The optional flag is false when the script leaves it out, as in KillTweensOf.
    a.Self<T>().Kill(a.Bool(2, false));
    return 0;
}

template <class T>
int TweenIsActive(lua_State* L) {
    Push(L, Args(L).Self<T>().IsActive());
    return 1;
}

template <class T>
int TweenIsComplete(lua_State* L) {
    Push(L, Args(L).Self<T>().IsComplete());
    return 1;
}

template <class T>
int TweenDuration(lua_State* L) {
    Push(L, Args(L).Self<T>().duration());
    return 1;
}

template <class T>
ClassBuilder& TweenMembers(ClassBuilder& b) {
    return b.Method("SetEase", TweenSetEase<T>)
        .Method("SetDelay", TweenSetDelay<T>)
        .Method("OnComplete", TweenOnComplete<T>)
        .Method("Kill", TweenKill<T>)
        .Method("IsActive", TweenIsActive<T>)
        .Method("IsComplete", TweenIsComplete<T>)
        .Property("duration", TweenDuration<T>);
}

// A tween handle for scripts: the base class view, so every kind of tween takes the same methods.
void PushTween(lua_State* L, std::shared_ptr<Tw::Tween> tween) {
    // The parameter type does the work: a pointer to a derived tween converts to shared_ptr<Tween>
    // at the call, so PushShared sees the base type.
    PushShared(L, std::move(tween));
}

// Reads any number as a float, not just times: in Scale argument 2 is the scale and argument 3 the
// time.
float Seconds(const Args& a, int i) {
    return static_cast<float>(a.Number(i));
}

// The tween function is a template argument, so one body serves MoveLocalX, MoveLocalY and
// MoveLocalZ. These are statics, so the target transform is argument 1.
template <Tw::FloatTween (*Make)(Engine::Transform&, float, float)>
int TransformFloatTween(lua_State* L) {
    Args a(L);
    PushTween(L, Make(*a.Object<Engine::Transform>(1), Seconds(a, 2), Seconds(a, 3)));
    return 1;
}

template <Tw::FloatTween (*Make)(Engine::RectTransform&, float, float)>
int RectFloatTween(lua_State* L) {
    Args a(L);
    PushTween(L, Make(*a.Object<Engine::RectTransform>(1), Seconds(a, 2), Seconds(a, 3)));
    return 1;
}

int MoveLocal(lua_State* L) {
    Args a(L);
    PushTween(L, Tw::MoveLocal(*a.Object<Engine::Transform>(1), a.Vector3(2), Seconds(a, 3)));
    return 1;
}

int MoveAnchored(lua_State* L) {
    Args a(L);
    PushTween(L, Tw::MoveAnchored(*a.Object<Engine::RectTransform>(1), a.Vector2(2), Seconds(a, 3)));
    return 1;
}

int Scale(lua_State* L) {
    Args a(L);
    auto& t = *a.Object<Engine::Transform>(1);
    // Scale(t, 2, 0.5) takes the overload with a single float, anything else is read as a vector.
    // The test looks at the Lua type, so the string "2" counts as a vector argument too.
    if (a.Type(2) == LUA_TNUMBER)
        PushTween(L, Tw::Scale(t, Seconds(a, 2), Seconds(a, 3)));
    else
        PushTween(L, Tw::Scale(t, a.Vector3(2), Seconds(a, 3)));
    return 1;
}

int Fade(lua_State* L) {
    Args a(L);
    // A CanvasGroup is tried first because Fade has a separate overload for it; any other object
    // has to be a Graphic.
    if (auto* group = dynamic_cast<Engine::UI::CanvasGroup*>(a.AnyObject(1)))
        PushTween(L, Tw::Fade(*group, Seconds(a, 2), Seconds(a, 3)));
    else
        PushTween(L, Tw::Fade(*a.Object<Engine::UI::Graphic>(1), Seconds(a, 2), Seconds(a, 3)));
    return 1;
}

int NewSequence(lua_State* L) {
    // Pushed as a Sequence and not through PushTween, since Append, Join and the rest are looked
    // up with Self<Sequence>.
    PushShared(L, Tw::NewSequence());
    return 1;
}

int KillTweensOf(lua_State* L) {
    Args a(L);
    Push(L, Tw::KillTweensOf(*a.AnyObject(1), a.Bool(2, false)));
    return 1;
}

std::shared_ptr<Tw::Tween> TweenArg(lua_State* L, int i) {
    Args a(L);
    Tw::Tween& t = *a.Object<Tw::Tween>(i);
    // Shares ownership with the script's handle. A new shared_ptr made from the raw address would
    // have its own count and delete the tween a second time.
    return t.shared_from_this();
}

int SequenceAppend(lua_State* L) {
    Args(L).Self<Tw::Sequence>().Append(TweenArg(L, 2));
    lua_pushvalue(L, 1);  // the results lie above the arguments
    return 1;
}

int SequenceJoin(lua_State* L) {
    Args(L).Self<Tw::Sequence>().Join(TweenArg(L, 2));
    lua_pushvalue(L, 1);  // the results lie above the arguments
    return 1;
}

int SequenceInsert(lua_State* L) {
    Args a(L);
    // The time comes before the tween: s:Insert(0.5, t) has the sequence at 1, 0.5 at 2 and the
    // tween at 3.
    a.Self<Tw::Sequence>().Insert(Seconds(a, 2), TweenArg(L, 3));
    lua_pushvalue(L, 1);  // the results lie above the arguments
    return 1;
}

int SequenceAppendInterval(lua_State* L) {
    Args a(L);
    a.Self<Tw::Sequence>().AppendInterval(Seconds(a, 2));
    lua_pushvalue(L, 1);  // the results lie above the arguments
    return 1;
}

int SequenceAppendCallback(lua_State* L) {
    Args a(L);
    a.Self<Tw::Sequence>().AppendCallback(DelegateFactory::Create<>(L, 2));
    lua_pushvalue(L, 1);  // the results lie above the arguments
    return 1;
}

}  // namespace

void RegisterAnimation(lua_State* L) {
    ClassBuilder(L, "Engine.Keyframe")
        .Type<Keyframe>()
        .New(NewKeyframe)
        .Property("time", KeyGet<&Keyframe::time>, KeySet<&Keyframe::time>)
        .Property("value", KeyGet<&Keyframe::value>, KeySet<&Keyframe::value>)
        .Property("inTangent", KeyGet<&Keyframe::inTangent>, KeySet<&Keyframe::inTangent>)
        .Property("outTangent", KeyGet<&Keyframe::outTangent>, KeySet<&Keyframe::outTangent>);
    ClassBuilder(L, "Engine.AnimationCurve")
        .Type<AnimationCurve>()
        .New(NewCurve)
        .Static("Linear", CurveLinear)
        .Static("EaseInOut", CurveEaseInOut)
        .Method("Evaluate", CurveEvaluate)
        .Method("AddKey", CurveAddKey)
        .Method("RemoveKey", CurveRemoveKey)
        .Property("keys", CurveKeys)
        .Property("length", CurveLength);
    ClassBuilder(L, "Engine.Animation", "Engine.Component")
        .Type<Engine::Animation>()
        .Field<&Engine::Animation::clip>("clip")
        .Field<&Engine::Animation::playAutomatically>("playAutomatically")
        .Property("isPlaying", Bind<&Engine::Animation::isPlaying>)
        .Method("Play", AnimationPlay)
        .Method("Stop", Bind<&Engine::Animation::Stop>)
        .Method("IsPlaying", AnimationIsPlaying)
        .Method("GetClipCount", Bind<&Engine::Animation::GetClipCount>);
    // Registered ahead of Engine.MeshRenderer, which names it as its base; Engine.Tween stands
    // before Engine.Sequence in the same way.
    ClassBuilder(L, "Engine.Renderer", "Engine.Component")
        .Type<Engine::Renderer>()
        .Property("sortingOrder", Bind<&Engine::Renderer::sortingOrder>,
                  Bind<&Engine::Renderer::SetSortingOrder>)
        .Field<&Engine::Renderer::sortingLayerName>("sortingLayerName");
    ClassBuilder(L, "Engine.MeshRenderer", "Engine.Renderer").Type<Engine::MeshRenderer>();

    // The numbers are written by hand and TweenSetEase casts them straight to Tw::Ease, so they
    // must match that enum's values.
    RegisterEnum(L, "Engine.Ease",
                 {{"Linear", 0},
                  {"InQuad", 1},
                  {"OutQuad", 2},
                  {"InOutQuad", 3},
                  {"InCubic", 4},
                  {"OutCubic", 5},
                  {"InOutCubic", 6},
                  {"InSine", 7},
                  {"OutSine", 8},
                  {"InOutSine", 9}});
    // A named builder, because TweenMembers takes it by reference and adds the shared methods
    // after the statics.
    ClassBuilder tween(L, "Engine.Tween");
    tween.Type<Tw::Tween>()
        .Static("MoveLocalX", TransformFloatTween<&Tw::MoveLocalX>)
        .Static("MoveLocalY", TransformFloatTween<&Tw::MoveLocalY>)
        .Static("MoveLocalZ", TransformFloatTween<&Tw::MoveLocalZ>)
        .Static("MoveLocal", MoveLocal)
        .Static("MoveAnchored", MoveAnchored)
        .Static("MoveAnchoredX", RectFloatTween<&Tw::MoveAnchoredX>)
        .Static("MoveAnchoredY", RectFloatTween<&Tw::MoveAnchoredY>)
        .Static("Scale", Scale)
        .Static("Fade", Fade)
        .Static("Sequence", NewSequence)
        .Static("KillTweensOf", KillTweensOf);
    TweenMembers<Tw::Tween>(tween);
    ClassBuilder sequence(L, "Engine.Sequence", "Engine.Tween");
    sequence.Type<Tw::Sequence>()
        .Method("Append", SequenceAppend)
        .Method("Join", SequenceJoin)
        .Method("Insert", SequenceInsert)
        .Method("AppendInterval", SequenceAppendInterval)
        .Method("AppendCallback", SequenceAppendCallback);
}

}  // namespace Lua::Api
