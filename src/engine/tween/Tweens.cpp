// The ready-made tweens: each reads and writes its target's field through small lambdas.
#include "engine/tween/Tweens.h"

#include "engine/Transform.h"
#include "engine/ui/Widgets.h"

namespace Engine::Tweening {

namespace {

// Builds tweens from a getter and a setter on one field of the target. They all pass through
// Start, which makes the Tweener, registers it with Play and returns it, so the caller can still
// change ease, delay or callback before it first runs. The getter is not called here but in Begin,
// once any delay is over. The lambdas hold plain pointers to the target, while the Tweener keeps a
// Ref to the same object for its TargetAlive test.
template <class T>
std::shared_ptr<Tweener<T>> Start(Object& target, std::function<T()> get, std::function<void(const T&)> set,
                                  T to, float duration) {
    auto tween = std::make_shared<Tweener<T>>(target, std::move(get), std::move(set), to, duration);
    Play(tween);
    return tween;
}

// One axis (0, 1, 2) of a Vector3 field of a transform.
FloatTween LocalAxis(Transform& t, int axis, float to, float duration) {
    Transform* p = &t;
    // Any axis other than 0 and 1 means z, here and in the setter.
    auto get = [p, axis] {
        return axis == 0 ? p->localPosition().x : axis == 1 ? p->localPosition().y : p->localPosition().z;
    };
    auto set = [p, axis](const float& v) {
        // The position is read again at every step, so the other two axes keep what other code
        // gave them. MoveLocalX and MoveLocalY can therefore run together on one transform.
        Vector3 position = p->localPosition();
        (axis == 0 ? position.x : axis == 1 ? position.y : position.z) = v;
        p->SetLocalPosition(position);
    };
    // The value type is spelled out because it cannot be deduced from a lambda passed as a
    // std::function.
    return Start<float>(t, get, set, to, duration);
}

}  // namespace

FloatTween MoveLocalX(Transform& transform, float to, float duration) {
    return LocalAxis(transform, 0, to, duration);
}
FloatTween MoveLocalY(Transform& transform, float to, float duration) {
    return LocalAxis(transform, 1, to, duration);
}
FloatTween MoveLocalZ(Transform& transform, float to, float duration) {
    return LocalAxis(transform, 2, to, duration);
}

// Each step writes all three axes. When a single-axis tween runs on the same transform at the same
// time, the one advanced later in the frame decides that axis.
std::shared_ptr<Tweener<Vector3>> MoveLocal(Transform& transform, Vector3 to, float duration) {
    Transform* p = &transform;
    return Start<Vector3>(
        transform, [p] { return p->localPosition(); }, [p](const Vector3& v) { p->SetLocalPosition(v); }, to,
        duration);
}

std::shared_ptr<Tweener<Vector2>> MoveAnchored(RectTransform& rect, Vector2 to, float duration) {
    RectTransform* p = &rect;
    return Start<Vector2>(
        rect, [p] { return p->anchoredPosition(); }, [p](const Vector2& v) { p->SetAnchoredPosition(v); }, to,
        duration);
}

FloatTween MoveAnchoredX(RectTransform& rect, float to, float duration) {
    RectTransform* p = &rect;
    return Start<float>(
        rect, [p] { return p->anchoredPosition().x; },
        [p](const float& v) {
            // Reading y now, not when the tween was made, lets MoveAnchoredY run beside this one.
            p->SetAnchoredPosition({v, p->anchoredPosition().y});
        },
        to, duration);
}

FloatTween MoveAnchoredY(RectTransform& rect, float to, float duration) {
    RectTransform* p = &rect;
    return Start<float>(
        rect, [p] { return p->anchoredPosition().y; },
        [p](const float& v) {
            p->SetAnchoredPosition({p->anchoredPosition().x, v});
        },
        to, duration);
}

std::shared_ptr<Tweener<Vector3>> Scale(Transform& transform, Vector3 to, float duration) {
    Transform* p = &transform;
    return Start<Vector3>(
        transform, [p] { return p->localScale(); }, [p](const Vector3& v) { p->SetLocalScale(v); }, to,
        duration);
}

// The axes meet at one value even from an uneven start: from (1, 2, 3) to 2, half progress gives
// (1.5, 2, 2.5).
std::shared_ptr<Tweener<Vector3>> Scale(Transform& transform, float to, float duration) {
    return Scale(transform, Vector3{to, to, to}, duration);
}

FloatTween Fade(UI::Graphic& graphic, float to, float duration) {
    UI::Graphic* p = &graphic;
    // Only the alpha is written, so the colour's other channels may change during the fade.
    return Start<float>(
        graphic, [p] { return p->color.a; }, [p](const float& v) { p->color.a = v; }, to, duration);
}

FloatTween Fade(UI::CanvasGroup& group, float to, float duration) {
    UI::CanvasGroup* p = &group;
    return Start<float>(
        group, [p] { return p->alpha; }, [p](const float& v) { p->alpha = v; }, to, duration);
}

// Only `target` is watched by the tween and matched by KillTweensOf. Whatever else the two
// functions capture must stay valid for as long as the tween can run.
FloatTween To(Object& target, std::function<float()> get, std::function<void(float)> set, float to,
              float duration) {
    return Start<float>(
        target, std::move(get), [set = std::move(set)](const float& v) { set(v); }, to, duration);
}

// A sequence has no target of its own, so KillTweensOf never matches it; keep the returned pointer
// to be able to kill it.
std::shared_ptr<Sequence> NewSequence() {
    auto sequence = std::make_shared<Sequence>();
    Play(sequence);
    return sequence;
}

}  // namespace Engine::Tweening
