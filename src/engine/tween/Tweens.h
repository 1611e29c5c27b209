// Ready-made tweens of the values interface code moves: local position (whole or per axis), anchored
// position, scale, and opacity. Each starts playing from the next frame with the default ease.
#pragma once

#include <functional>
#include <memory>

#include "engine/Math.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Transform;
class RectTransform;
namespace UI {
class CanvasGroup;
class Graphic;
}  // namespace UI
}  // namespace Engine

namespace Engine::Tweening {

using FloatTween = std::shared_ptr<Tweener<float>>;

FloatTween MoveLocalX(Transform& transform, float to, float duration);
FloatTween MoveLocalY(Transform& transform, float to, float duration);
FloatTween MoveLocalZ(Transform& transform, float to, float duration);
std::shared_ptr<Tweener<Vector3>> MoveLocal(Transform& transform, Vector3 to, float duration);
std::shared_ptr<Tweener<Vector2>> MoveAnchored(RectTransform& rect, Vector2 to, float duration);
FloatTween MoveAnchoredX(RectTransform& rect, float to, float duration);
FloatTween MoveAnchoredY(RectTransform& rect, float to, float duration);
std::shared_ptr<Tweener<Vector3>> Scale(Transform& transform, Vector3 to, float duration);
std::shared_ptr<Tweener<Vector3>> Scale(Transform& transform, float to, float duration);
// The alpha of a graphic's colour.
FloatTween Fade(UI::Graphic& graphic, float to, float duration);
// The alpha of a canvas group (everything below it).
FloatTween Fade(UI::CanvasGroup& group, float to, float duration);
// Any float of any object, through a getter and a setter.
FloatTween To(Object& target, std::function<float()> get, std::function<void(float)> set, float to,
              float duration);
// A new, empty sequence, playing from the next frame (fill it in the same frame).
std::shared_ptr<Sequence> NewSequence();

}  // namespace Engine::Tweening
