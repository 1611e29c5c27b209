// Transform hierarchy access and world placement up the parent chain.
#include "engine/Transform.h"

#include <nlohmann/json.hpp>

#include "engine/CachedCast.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/TransformChain.h"

namespace Engine {

// Computes world placement on demand from local fields and the chain of parents, and turns world
// values back into local ones when they are set. The hierarchy itself belongs to the GameObject,
// so parent, child and sibling calls go through it. World setters undo the parent's world
// transform and then use the local setters, which keeps the rotation and its Euler angles in step.
// Position and matrix reads also need the parent's rectangle, which TransformChain works out from
// the root down.
Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent()) return;
    auto* rect = CachedCast<RectTransform>(this);
    // Measured before the move, because a rectangle with stretched anchors takes its size from the
    // parent; the comparison at the end needs the old value.
    Vector2 sizeBefore = rect ? rect->rect().size() : Vector2{};
    if (!worldPositionStays) {
        gameObject().SetParent(newParent ? &newParent->gameObject() : nullptr);
    } else {
        // All three world values must be read while the old parent is still in place, since each
        // is computed from the current chain.
        Vector3 worldPosition = position();
        Quaternion worldRotation = rotation();
        Vector3 worldScale = lossyScale();
        gameObject().SetParent(newParent ? &newParent->gameObject() : nullptr);
        if (parent() != newParent) return;  // refused (a cycle): nothing moved
        SetRotation(worldRotation);
        // The scale that keeps the world scale, axis by axis; an axis the parent flattens to zero keeps its
        // local scale (any value would do, and dividing would give infinities).
        Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3::one();
        auto keep = [](float world, float parentAxis, float local) {
            return parentAxis != 0 ? world / parentAxis : local;
        };
        // A world scale of 6 under a parent scaled by 2 becomes a local 3.
        _localScale = {keep(worldScale.x, parentScale.x, _localScale.x),
                       keep(worldScale.y, parentScale.y, _localScale.y),
                       keep(worldScale.z, parentScale.z, _localScale.z)};
        SetPosition(worldPosition);
    }
    if (rect) {
        Vector2 sizeAfter = rect->rect().size();
        // The delta is new minus old: a width going from 100 to 150 reports 50. An equal size
        // reports nothing.
        if (!(sizeAfter == sizeBefore)) rect->NotifySizeChanged(sizeAfter - sizeBefore);
    }
}

int Transform::childCount() const {
    return static_cast<int>(gameObject().children().size());
}
Transform* Transform::GetChild(int index) const {
    const auto& c = gameObject().children();
    // The signed check comes before the subscript, so -1 gives null instead of wrapping to a huge
    // index.
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return &c[index]->transform();
}

// Goes down one level per name and takes the first child that matches, without backtracking: if
// two children are called "A" and only the second holds "B", "A/B" gives null.
Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    // `<=` lets a trailing slash run one more round with an empty name, so "Panel/" matches only a
    // child of Panel whose name is empty.
    while (current && start <= path.size()) {
        size_t end = path.find('/', start);
        // For "Panel/Title" the first round cuts at 5 and takes "Panel"; the next starts at 6,
        // finds no slash and takes the rest.
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        Transform* next = nullptr;
        for (GameObject* child : current->gameObject().children())
            if (child->name() == part) {
                next = &child->transform();
                break;
            }
        if (!next) return nullptr;
        current = next;
        if (end == std::string::npos) return const_cast<Transform*>(current);
        start = end + 1;
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    return gameObject().GetSiblingIndex();
}
void Transform::SetSiblingIndex(int index) {
    gameObject().SetSiblingIndex(index);
}
void Transform::SetAsLastSibling() {
    gameObject().SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    gameObject().SetSiblingIndex(0);
}

void Transform::SetLocalRotation(Quaternion value) {
    _localRotation = value.normalized();
    _localEulerAngles = _localRotation.eulerAngles();
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
    // Kept exactly as given, not derived from the quaternion: 450 degrees reads back as 450
    // although it turns the object like 90.
    _localEulerAngles = degrees;
    _localRotation = Quaternion::Euler(degrees);
}

Vector3 Transform::LocalPositionIn(const Rect&) const {
    return _localPosition;
}

Rect Transform::RectIn(const Rect&) const {
    return {};
}

Rect Transform::ParentRect() const {
    const Transform* p = parent();
    return p ? TransformChain::OwnRect(*p) : Rect{};
}

Matrix4x4 Transform::localToWorldMatrix() const {
    return TransformChain::World(*this);
}

Vector3 Transform::position() const {
    const Transform* p = parent();
    // For a root, DrivenRoot matters for its side effect: it lets the components place the
    // rectangle before LocalPositionIn reads the fields. With a parent, OwnRect does the same for
    // the root of the chain.
    Vector3 local = LocalPositionIn(p ? TransformChain::OwnRect(*p) : TransformChain::DrivenRoot(*this));
    return p ? p->localToWorldMatrix().MultiplyPoint3x4(local) : local;
}

void Transform::SetPosition(Vector3 world) {
    const Transform* p = parent();
    SetLocalPosition(p ? p->worldToLocalMatrix().MultiplyPoint3x4(world) : world);
}

Quaternion Transform::rotation() const {
    Quaternion q = _localRotation;
    // Each ancestor is multiplied in on the left, so the root ends up outermost and the own
    // rotation is applied first.
    for (const Transform* t = parent(); t; t = t->parent()) q = t->_localRotation * q;
    return q;
}

void Transform::SetRotation(Quaternion world) {
    const Transform* p = parent();
    // World is parent times local, so local is the parent's inverse times world: a world turn of
    // 120 degrees about y under a parent turned 90 leaves 30.
    SetLocalRotation(p ? Quaternion::Inverse(p->rotation()) * world : world);
}

Vector3 Transform::lossyScale() const {
    // The world matrix with the world rotation taken back out: its diagonal is the scale.
    Matrix4x4 scaleOnly = Matrix4x4::Rotate(Quaternion::Inverse(rotation())) * localToWorldMatrix();
    // A rotated child of an unevenly scaled parent also leaves terms off the diagonal; they are
    // dropped, which is why the result is then approximate.
    return {scaleOnly(0, 0), scaleOnly(1, 1), scaleOnly(2, 2)};
}

void Transform::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "localPosition", _localPosition);
    Vector3 angles;
    if (ctx.Read(f, "localEulerAngles", angles)) SetLocalEulerAngles(angles);
    Quaternion rotation;
    // Read after the angles, so when both fields are present the quaternion wins and the angles
    // are derived from it again.
    if (ctx.Read(f, "localRotation", rotation)) SetLocalRotation(rotation);
    ctx.Read(f, "localScale", _localScale);
}

void Transform::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "localPosition", _localPosition);
    ctx.Write(f, "localEulerAngles", _localEulerAngles);  // the angles as set: they read back the same
    ctx.Write(f, "localScale", _localScale);
}

}  // namespace Engine
