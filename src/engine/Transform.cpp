// Transform hierarchy access and rectangle geometry.
#include "engine/Transform.h"

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"

namespace Engine {

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}
void Transform::SetParent(Transform* parent, bool) {
    gameObject().SetParent(parent ? &parent->gameObject() : nullptr);
}
int Transform::childCount() const {
    return static_cast<int>(gameObject().children().size());
}
Transform* Transform::GetChild(int index) const {
    const auto& c = gameObject().children();
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return &c[index]->transform();
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    while (current && start <= path.size()) {
        size_t end = path.find('/', start);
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

Vector3 Transform::position() const {
    Vector3 p = localPosition;
    for (Transform* t = parent(); t; t = t->parent()) p = p + t->localPosition;
    return p;
}

void Transform::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "localPosition", localPosition);
    ctx.Read(f, "localEulerAngles", localEulerAngles);
    ctx.Read(f, "localScale", localScale);
}
void Transform::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "localPosition", localPosition);
    ctx.Write(f, "localEulerAngles", localEulerAngles);
    ctx.Write(f, "localScale", localScale);
}

Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}
Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}
void RectTransform::SetOffsetMin(Vector2 value) {
    Vector2 offset = value - offsetMin();
    sizeDelta = sizeDelta - offset;
    anchoredPosition = anchoredPosition + Vector2{offset.x * (1 - pivot.x), offset.y * (1 - pivot.y)};
}
void RectTransform::SetOffsetMax(Vector2 value) {
    Vector2 offset = value - offsetMax();
    sizeDelta = sizeDelta + offset;
    anchoredPosition = anchoredPosition + Vector2{offset.x * pivot.x, offset.y * pivot.y};
}
Vector2 RectTransform::RectSize(Vector2 parentSize) const {
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

void RectTransform::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    Transform::Deserialize(f, ctx);
    ctx.Read(f, "anchoredPosition", anchoredPosition);
    ctx.Read(f, "sizeDelta", sizeDelta);
    ctx.Read(f, "pivot", pivot);
    ctx.Read(f, "anchorMin", anchorMin);
    ctx.Read(f, "anchorMax", anchorMax);
}
void RectTransform::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    Transform::Serialize(f, ctx);
    ctx.Write(f, "anchoredPosition", anchoredPosition);
    ctx.Write(f, "sizeDelta", sizeDelta);
    ctx.Write(f, "pivot", pivot);
    ctx.Write(f, "anchorMin", anchorMin);
    ctx.Write(f, "anchorMax", anchorMax);
}

}  // namespace Engine
