// Transform and RectTransform: the placement of a GameObject in its parent and in the world.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"

namespace Engine {

// Local placement (position, rotation, scale) relative to the parent; world values are computed up the
// parent chain on demand (nothing is cached, so a change anywhere shows at once and objects stay small).
class Transform : public Component {
public:
    std::string TypeName() const override { return "Transform"; }
    bool IsA(const std::string& t) const override { return t == "Transform" || Component::IsA(t); }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;

    virtual Vector3 localPosition() const { return _localPosition; }
    virtual void SetLocalPosition(Vector3 value) { _localPosition = value; }
    Quaternion localRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion value);
    // The angles view of localRotation: the angles last set, or those of the rotation last set.
    Vector3 localEulerAngles() const { return _localEulerAngles; }
    void SetLocalEulerAngles(Vector3 degrees);
    Vector3 localScale() const { return _localScale; }
    void SetLocalScale(Vector3 value) { _localScale = value; }

    // World space.
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // The world scale as far as a scale can say it (exact without rotated, unevenly scaled parents).
    Vector3 lossyScale() const;
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    Vector3 TransformPoint(Vector3 local) const { return localToWorldMatrix().MultiplyPoint3x4(local); }
    Vector3 InverseTransformPoint(Vector3 world) const {
        return worldToLocalMatrix().MultiplyPoint3x4(world);
    }
    // Directions turn only; vectors are also scaled.
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }
    Vector3 TransformVector(Vector3 local) const { return localToWorldMatrix().MultiplyVector(local); }
    Vector3 InverseTransformVector(Vector3 world) const { return worldToLocalMatrix().MultiplyVector(world); }

    Transform* parent() const;
    // With worldPositionStays the world position, rotation and scale stay and the local values change;
    // without it the local values stay (for a RectTransform: anchors, anchoredPosition and sizeDelta).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // A child by name, or a path of names below this transform ("Panel/Title"); inactive ones count.
    Transform* Find(const std::string& path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // The geometry of one link of the chain, given the parent's rectangle in the parent's own space (zero
    // at the origin when the parent has no rectangle): the local position, and the own rectangle (zero for
    // a plain transform).
    virtual Vector3 LocalPositionIn(const Rect& parentRect) const;
    virtual Rect RectIn(const Rect& parentRect) const;
    Matrix4x4 LocalMatrixIn(const Rect& parentRect) const {
        return Matrix4x4::TRS(LocalPositionIn(parentRect), _localRotation, _localScale);
    }
    // The parent's rectangle in its own space (zero without a parent rectangle).
    Rect ParentRect() const;

protected:
    Vector3 _localPosition;  // a RectTransform keeps its anchoredPosition in x and y
    Quaternion _localRotation;
    Vector3 _localEulerAngles;
    Vector3 _localScale = Vector3::one();
};

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    std::string TypeName() const override { return "RectTransform"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;

    // localPosition and anchoredPosition are one placement: the local position is the anchors' reference
    // point in the parent's rectangle (the anchors' box at the pivot's fractions) plus anchoredPosition.
    Vector3 localPosition() const override;
    void SetLocalPosition(Vector3 value) override;
    Vector2 anchoredPosition() const { return {_localPosition.x, _localPosition.y}; }
    void SetAnchoredPosition(Vector2 value) { _localPosition.x = value.x, _localPosition.y = value.y; }
    Vector3 anchoredPosition3D() const { return _localPosition; }
    void SetAnchoredPosition3D(Vector3 value) { _localPosition = value; }
    Vector2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 value);
    Vector2 pivot() const { return _pivot; }
    void SetPivot(Vector2 value) { _pivot = value; }
    Vector2 anchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vector2 value);
    Vector2 anchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vector2 value);
    // The corners of the rectangle relative to the anchors' corners.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);

    // The rectangle in local space, measured from the pivot.
    Rect rect() const;
    // Corners clockwise from the lower left, in local or world space.
    void GetLocalCorners(Vector3 (&corners)[4]) const;
    void GetWorldCorners(Vector3 (&corners)[4]) const;
    // Makes the rectangle `size` long along an axis, keeping anchors and pivot position.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the rectangle to one edge of its parent, `inset` from it and `size` long across it.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Size of the rectangle given its parent's rectangle size.
    Vector2 RectSize(Vector2 parentSize) const;
    Vector3 LocalPositionIn(const Rect& parentRect) const override;
    Rect RectIn(const Rect& parentRect) const override;

    // Sets every placement field at once (a canvas placing its root rectangle over the screen); tells the
    // object and its children when the rectangle's size changed.
    void SetDriven(Vector2 anchoredPosition, Vector2 sizeDelta, Vector2 pivot, Vector3 localScale,
                   Quaternion localRotation, float z);
    // Tells the components of this object (and of the children whose anchors stretch along a changed axis)
    // that the rectangle's size changed by `delta`.
    void NotifySizeChanged(Vector2 delta);

private:
    // Runs `change`, then tells of the size change it made, if any.
    template <class Change>
    void ChangeSize(Change&& change);

    Vector2 _sizeDelta{100, 100};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
};

}  // namespace Engine
