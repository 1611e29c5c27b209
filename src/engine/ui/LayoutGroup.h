// Layout groups: a component that sizes and places the rectangles of its active children, and offers the
// sizes they need to its own parent's layout. Horizontal and vertical groups line children up.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/ui/LayoutInterfaces.h"

namespace Engine::UI {

class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup {
public:
    bool IsA(const std::string& typeName) const override {
        return typeName == "LayoutGroup" || Component::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void OnEnable() override;
    void OnDisable() override;

    // Collects the children it lays out: active rect children that no enabled ignorer leaves out.
    void CalculateLayoutInputHorizontal() override;
    float minWidth() const override { return _totalMin.x; }
    float preferredWidth() const override { return _totalPreferred.x; }
    float flexibleWidth() const override { return _totalFlexible.x; }
    float minHeight() const override { return _totalMin.y; }
    float preferredHeight() const override { return _totalPreferred.y; }
    float flexibleHeight() const override { return _totalFlexible.y; }

    RectOffset padding() const { return _padding; }
    void SetPadding(RectOffset padding);
    TextAnchor childAlignment() const { return _childAlignment; }
    void SetChildAlignment(TextAnchor alignment);

    // Asks for this group to be laid out again before the frame is drawn.
    void SetDirty();
    // Whether its own size or the children it lays out changed since it last laid them out: the frame's
    // layout pass lays such a group out again, so a resize or a child coming or going is followed.
    bool ChangedSinceLayout() const;

protected:
    LayoutGroup() = default;
    // Its own rectangle; null on an object without one (such a group lays nothing out).
    RectTransform* rectTransform() const;
    Vector2 rectSize() const;
    const std::vector<Ref<RectTransform>>& rectChildren() const { return _rectChildren; }

    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    float GetTotalMinSize(int axis) const { return axis == 0 ? _totalMin.x : _totalMin.y; }
    float GetTotalPreferredSize(int axis) const { return axis == 0 ? _totalPreferred.x : _totalPreferred.y; }
    float GetTotalFlexibleSize(int axis) const { return axis == 0 ? _totalFlexible.x : _totalFlexible.y; }
    // Where content of this size (padding excluded) starts along the axis, from the left or top edge.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // 0, 0.5 or 1: how far into the free space the alignment puts the children.
    float GetAlignmentOnAxis(int axis) const;
    // Anchors the child to the top left corner and puts it `pos` in from the left (axis 0) or top (axis 1)
    // edge; with a size, sets its size along the axis too.
    void SetChildAlongAxis(RectTransform& child, int axis, float pos);
    void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    // Remembers its size and children as laid out now (see ChangedSinceLayout).
    void RememberLaidOut();

private:
    std::vector<int64_t> ChildIds() const;

    RectOffset _padding;
    TextAnchor _childAlignment = TextAnchor::UpperLeft;
    std::vector<Ref<RectTransform>> _rectChildren;
    Vector2 _totalMin, _totalPreferred, _totalFlexible;
    Vector2 _laidOutSize{-1, -1};
    std::vector<int64_t> _laidOutChildren;
    bool _laidOut = false;
};

// Children in a row (horizontal) or a column (vertical), sized between their minimum and preferred sizes
// and sharing the space left over by their flexible sizes.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    bool IsA(const std::string& typeName) const override {
        return typeName == "HorizontalOrVerticalLayoutGroup" || LayoutGroup::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;

    float spacing() const { return _spacing; }
    void SetSpacing(float spacing);
    bool childForceExpandWidth() const { return _childForceExpandWidth; }
    void SetChildForceExpandWidth(bool value);
    bool childForceExpandHeight() const { return _childForceExpandHeight; }
    void SetChildForceExpandHeight(bool value);
    bool childControlWidth() const { return _childControlWidth; }
    void SetChildControlWidth(bool value);
    bool childControlHeight() const { return _childControlHeight; }
    void SetChildControlHeight(bool value);
    bool reverseArrangement() const { return _reverseArrangement; }
    void SetReverseArrangement(bool value);

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void ChildSizes(const RectTransform& child, int axis, float& min, float& preferred,
                    float& flexible) const;
    float _spacing = 0;
    bool _childForceExpandWidth = true;
    bool _childForceExpandHeight = true;
    bool _childControlWidth = true;
    bool _childControlHeight = true;
    bool _reverseArrangement = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    std::string TypeName() const override { return "HorizontalLayoutGroup"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "HorizontalLayoutGroup" || HorizontalOrVerticalLayoutGroup::IsA(typeName);
    }
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    std::string TypeName() const override { return "VerticalLayoutGroup"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "VerticalLayoutGroup" || HorizontalOrVerticalLayoutGroup::IsA(typeName);
    }
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

}  // namespace Engine::UI
