// Rectangle transforms: anchors, pivot, size and the one placement behind localPosition and
// anchoredPosition; size-change notices.
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/Transform.h"
#include "engine/TransformChain.h"
#include "engine/World.h"

namespace Engine {
namespace {

// The anchors' reference point in the parent's rectangle: the anchors' box at the pivot's fractions.
Vector2 AnchorReference(const Rect& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot) {
    // The anchor fraction runs from anchorMin to anchorMax by the pivot. With anchors 0.2 and 0.6
    // and pivot 0.5 it is 0.4, which in a parent spanning -50 to 50 is the point -10.
    Vector2 anchor = anchorMin + Vector2::Scale(anchorMax - anchorMin, pivot);
    return parent.min() + Vector2::Scale(parent.size(), anchor);
}

}  // namespace

// The anchors' share of the parent plus sizeDelta. A parent 200 wide with anchors 0 and 1 and a
// sizeDelta of -20 gives 180; with equal anchors the parent drops out and sizeDelta is the size
// itself.
Vector2 RectTransform::RectSize(Vector2 parentSize) const {
    return {parentSize.x * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x,
            parentSize.y * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y};
}

// The rectangle in its own space, where the pivot is the origin: width 100 and pivot 0.25 give x
// from -25 to 75.
Rect RectTransform::RectIn(const Rect& parentRect) const {
    Vector2 size = RectSize(parentRect.size());
    return {0.0f - _pivot.x * size.x, 0.0f - _pivot.y * size.y, size.x, size.y};  // never -0
}

// The stored x and y are an offset from the anchors' reference point, so the real position is
// worked out on each call and follows the parent's rectangle. Only z is stored as it is.
Vector3 RectTransform::LocalPositionIn(const Rect& parentRect) const {
    Vector2 p = AnchorReference(parentRect, _anchorMin, _anchorMax, _pivot) + anchoredPosition();
    return {p.x, p.y, _localPosition.z};
}

Vector3 RectTransform::localPosition() const {
    return LocalPositionIn(parent() ? ParentRect() : TransformChain::DrivenRoot(*this));
}

// The inverse of localPosition(): it subtracts the same reference that LocalPositionIn adds. The
// result holds for the present anchors, pivot and parent rectangle; a later change to those moves
// the local position while the stored offset stays.
void RectTransform::SetLocalPosition(Vector3 value) {
    Rect parentRect = parent() ? ParentRect() : TransformChain::DrivenRoot(*this);
    Vector2 reference = AnchorReference(parentRect, _anchorMin, _anchorMax, _pivot);
    _localPosition = {value.x - reference.x, value.y - reference.y, value.z};
}

Rect RectTransform::rect() const {
    return TransformChain::OwnRect(*this);
}

// Runs an edit of this transform's fields and sends a notice if the size came out different. The
// parent's size is read once, so the difference comes from the edit alone, and the notice goes out
// after the edit is complete, when hooks can read the new state.
template <class Change>
void RectTransform::ChangeSize(Change&& change) {
    Vector2 parentSize = ParentRect().size();
    Vector2 before = RectSize(parentSize);
    change();
    Vector2 after = RectSize(parentSize);
    if (!(after == before)) NotifySizeChanged(after - before);
}

void RectTransform::SetSizeDelta(Vector2 value) {
    ChangeSize([&] { _sizeDelta = value; });
}
// sizeDelta and the stored offset stay, so moving an anchor can both resize and shift the
// rectangle. In a parent 100 wide, anchorMin.x going from 0 to 0.5 takes 50 off the width.
void RectTransform::SetAnchorMin(Vector2 value) {
    ChangeSize([&] { _anchorMin = value; });
}
void RectTransform::SetAnchorMax(Vector2 value) {
    ChangeSize([&] { _anchorMax = value; });
}

// The lower left corner measured from the anchorMin point; offsetMax is the upper right corner
// from the anchorMax point. With anchoredPosition 10, sizeDelta 40 and pivot 0.5 they are -10 and
// 30.
Vector2 RectTransform::offsetMin() const {
    Vector2 ap = anchoredPosition();
    return {ap.x - _sizeDelta.x * _pivot.x, ap.y - _sizeDelta.y * _pivot.y};
}
Vector2 RectTransform::offsetMax() const {
    Vector2 ap = anchoredPosition();
    return {ap.x + _sizeDelta.x * (1 - _pivot.x), ap.y + _sizeDelta.y * (1 - _pivot.y)};
}
// Moves the lower left corner and keeps offsetMax. From offsets -10 and 30 with pivot 0.5, setting
// 0 gives an offset of 10, sizeDelta 30 and anchoredPosition 15, so the far side is still 15 + 15
// = 30.
void RectTransform::SetOffsetMin(Vector2 value) {
    ChangeSize([&] {
        // Taken before sizeDelta changes, because offsetMin() reads it.
        Vector2 offset = value - offsetMin();
        _sizeDelta = _sizeDelta - offset;
        SetAnchoredPosition(anchoredPosition() +
                            Vector2{offset.x * (1 - _pivot.x), offset.y * (1 - _pivot.y)});
    });
}
// The mirror case: the position moves by the pivot's share of the growth, which leaves offsetMin
// where it was.
void RectTransform::SetOffsetMax(Vector2 value) {
    ChangeSize([&] {
        Vector2 offset = value - offsetMax();
        _sizeDelta = _sizeDelta + offset;
        SetAnchoredPosition(anchoredPosition() + Vector2{offset.x * _pivot.x, offset.y * _pivot.y});
    });
}

// Solves RectSize for sizeDelta on one axis: size 150 in a parent 200 wide with anchors 0 and 1
// needs a sizeDelta of -50.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    ChangeSize([&] {
        Vector2 parentSize = ParentRect().size();
        if (axis == Axis::Horizontal)
            _sizeDelta.x = size - parentSize.x * (_anchorMax.x - _anchorMin.x);
        else
            _sizeDelta.y = size - parentSize.y * (_anchorMax.y - _anchorMin.y);
    });
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    ChangeSize([&] {
        bool vertical = edge == Edge::Top || edge == Edge::Bottom;
        bool fromEnd = edge == Edge::Top || edge == Edge::Right;
        float anchor = fromEnd ? 1.0f : 0.0f;
        float& anchorMinAxis = vertical ? _anchorMin.y : _anchorMin.x;
        float& anchorMaxAxis = vertical ? _anchorMax.y : _anchorMax.x;
        // Both anchors meet on the chosen edge, so the parent's size no longer counts and
        // sizeDelta can take the size directly.
        anchorMinAxis = anchorMaxAxis = anchor;
        (vertical ? _sizeDelta.y : _sizeDelta.x) = size;
        // The offset runs from the edge to the pivot. With inset 10, size 40 and pivot 0.25 it is
        // 10 + 10 = 20 from the left or bottom, and -10 - 30 = -40 from the right or top.
        float pivotAxis = vertical ? _pivot.y : _pivot.x;
        (vertical ? _localPosition.y : _localPosition.x) =
            fromEnd ? -inset - size * (1 - pivotAxis) : inset + size * pivotAxis;
    });
}

// Goes round from the minimum corner by way of (xMin, yMax); GetWorldCorners keeps this order.
void RectTransform::GetLocalCorners(Vector3 (&corners)[4]) const {
    Rect r = rect();
    corners[0] = {r.xMin(), r.yMin(), 0};
    corners[1] = {r.xMin(), r.yMax(), 0};
    corners[2] = {r.xMax(), r.yMax(), 0};
    corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
    GetLocalCorners(corners);
    Matrix4x4 world = localToWorldMatrix();
    for (Vector3& c : corners) c = world.MultiplyPoint3x4(c);
}

void RectTransform::SetDriven(Vector2 anchored, Vector2 sizeDelta, Vector2 pivot, Vector3 scale,
                              Quaternion rotation, float z) {
    // Measured against an empty parent, so that only sizeDelta counts. With both anchors at zero,
    // sizeDelta is the whole size from here on.
    Vector2 before = RectSize({});
    _anchorMin = _anchorMax = {0, 0};
    _sizeDelta = sizeDelta;
    _pivot = pivot;
    _localPosition = {anchored.x, anchored.y, z};
    _localScale = scale;
    // The comparison is exact and by component, so the negated quaternion, though the same
    // rotation, counts as a change.
    if (!(rotation == _localRotation)) SetLocalRotation(rotation);
    Vector2 after = RectSize({});
    if (!(after == before)) NotifySizeChanged(after - before);
}

// Tells this object's enabled components first and then walks down to the children whose size
// depends on it.
void RectTransform::NotifySizeChanged(Vector2 delta) {
    if (World::HasCurrent() && World::Current().loading()) return;  // hooks wait until the document is whole
    GameObject& object = gameObject();
    if (object.activeInHierarchy()) {
        // A hook may add or remove components: index, and re-read the size each time.
        const auto& components = object.components();
        for (size_t i = 0; i < components.size(); ++i)
            if (components[i]->enabled()) components[i]->OnRectTransformDimensionsChange();
    }
    // Hooks may destroy or move children during the walk, so it runs over a copy of weak handles:
    // a destroyed child reads as null, and one that now has another parent is skipped.
    std::vector<Ref<GameObject>> children(object.children().begin(), object.children().end());
    for (const Ref<GameObject>& ref : children) {
        GameObject* child = ref.get();
        if (!child || child->parent() != &object) continue;
        RectTransform* rt = child->rectTransform();
        if (!rt) continue;
        // A child changes by its anchors' share of the parent's change: 50 with anchors 0 and 0.5
        // gives 25. A child whose anchors coincide gets zero, and the walk ends there.
        Vector2 childDelta{delta.x * (rt->_anchorMax.x - rt->_anchorMin.x),
                           delta.y * (rt->_anchorMax.y - rt->_anchorMin.y)};
        if (!(childDelta == Vector2{})) rt->NotifySizeChanged(childDelta);
    }
}

void RectTransform::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    // anchoredPosition carries the placement; localPosition only its z (a document's x and y there would
    // give way to anchoredPosition anyway).
    ctx.Write(f, "localPosition", Vector3{0, 0, _localPosition.z});
    ctx.Write(f, "localEulerAngles", _localEulerAngles);
    ctx.Write(f, "localScale", _localScale);
    ctx.Write(f, "anchoredPosition", anchoredPosition());
    ctx.Write(f, "sizeDelta", _sizeDelta);
    ctx.Write(f, "pivot", _pivot);
    ctx.Write(f, "anchorMin", _anchorMin);
    ctx.Write(f, "anchorMax", _anchorMax);
}

// Fields are written directly, without ChangeSize, so reading sends no size notice from here.
// Pivot and anchors must come before localPosition, because SetLocalPosition converts with them.
void RectTransform::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "sizeDelta", _sizeDelta);
    ctx.Read(f, "pivot", _pivot);
    ctx.Read(f, "anchorMin", _anchorMin);
    ctx.Read(f, "anchorMax", _anchorMax);
    // A local position is converted with the anchors above; anchoredPosition, when given too, wins for
    // x and y.
    Vector3 local;
    if (ctx.Read(f, "localPosition", local)) SetLocalPosition(local);
    Vector2 anchored;
    if (ctx.Read(f, "anchoredPosition", anchored)) SetAnchoredPosition(anchored);
    Vector3 angles;
    if (ctx.Read(f, "localEulerAngles", angles)) SetLocalEulerAngles(angles);
    Quaternion rotation;
    // Applied after the angles, so a document that gives both ends with localRotation.
    if (ctx.Read(f, "localRotation", rotation)) SetLocalRotation(rotation);
    ctx.Read(f, "localScale", _localScale);
}

}  // namespace Engine
