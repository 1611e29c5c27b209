// Transform and RectTransform: the placement fields of a GameObject.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

class Transform : public Component {
public:
    std::string TypeName() const override { return "Transform"; }
    bool IsA(const std::string& t) const override { return t == "Transform" || Component::IsA(t); }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;

    Vector3 localPosition;
    Vector3 localEulerAngles;
    Vector3 localScale = Vector3::one();

    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // A child by name, or a path of names below this transform ("Panel/Title"); inactive ones count.
    Transform* Find(const std::string& path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    Vector3 position() const;  // world position: local positions summed up the chain (no rotation)
};

class RectTransform : public Transform {
public:
    std::string TypeName() const override { return "RectTransform"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;

    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    // Size of the rectangle given its parent's rectangle size.
    Vector2 RectSize(Vector2 parentSize) const;
};

}  // namespace Engine
