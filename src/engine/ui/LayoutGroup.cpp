// Layout groups: the children they lay out, where those start, and rows and columns of them.
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/CachedCast.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/SceneEnums.h"

namespace Engine::UI {

namespace {

// Collects the children a group lays out, adds up their sizes, and places them in a row or column.
// CalculateLayoutInputHorizontal must come first, since it fills the child list the other steps
// use. For each axis the totals stored by CalcAlongAxis must exist before SetChildrenAlongAxis
// reads them. SetLayoutVertical comes last and records the size and children laid out, which
// ChangedSinceLayout later compares with the current ones. Setters only mark the rectangle for a
// rebuild; they move nothing themselves.
const EnumNames<TextAnchor> kTextAnchorNames = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};

// The child's rectangle when a group lays it out: active, with a rectangle, and no enabled ignorer.
RectTransform* LaidOutRect(const GameObject& child) {
    RectTransform* rect = child.rectTransform();
    if (!rect || !child.activeInHierarchy()) return nullptr;
    for (const auto& component : child.components())
        if (auto* ignorer = CachedCast<ILayoutIgnorer>(component.get()))
            if (component->isActiveAndEnabled() && ignorer->ignoreLayout()) return nullptr;
    return rect;
}

// Each side is read by itself: one that is missing or not a number keeps its current value.
// Fractions are cut off, so 2.7 becomes 2.
void ReadRectOffset(const nlohmann::json& f, const char* key, RectOffset& out) {
    if (!f.contains(key) || !f[key].is_object()) return;
    const auto& o = f[key];
    auto read = [&](const char* k, int& v) {
        if (o.contains(k) && o[k].is_number()) v = o[k].get<int>();
    };
    read("left", out.left);
    read("right", out.right);
    read("top", out.top);
    read("bottom", out.bottom);
}

}  // namespace

void LayoutGroup::Deserialize(const nlohmann::json& f, SceneLoadContext&) {
    ReadRectOffset(f, "padding", _padding);
    ReadEnum(f, "childAlignment", kTextAnchorNames, _childAlignment);
}

void LayoutGroup::Serialize(nlohmann::json& f, SceneSaveContext&) const {
    f["padding"] = {{"left", _padding.left},
                    {"right", _padding.right},
                    {"top", _padding.top},
                    {"bottom", _padding.bottom}};
    f["childAlignment"] = EnumName(kTextAnchorNames, _childAlignment);
}

void LayoutGroup::OnEnable() {
    LayoutRebuilder::Watch(*this);
    // Forgets the last layout, so ChangedSinceLayout reports a change until a full layout has run
    // again.
    _laidOut = false;
    SetDirty();
}

void LayoutGroup::OnDisable() {
    LayoutRebuilder::Unwatch(*this);
    // The parent's layout loses what this group asked for.
    if (RectTransform* rect = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

RectTransform* LayoutGroup::rectTransform() const {
    return gameObject().rectTransform();
}

// A group without a rectangle counts as having no size.
Vector2 LayoutGroup::rectSize() const {
    RectTransform* rect = rectTransform();
    return rect ? RectSizeOf(*rect) : Vector2{0, 0};
}

void LayoutGroup::SetPadding(RectOffset padding) {
    _padding = padding;
    SetDirty();
}

void LayoutGroup::SetChildAlignment(TextAnchor alignment) {
    _childAlignment = alignment;
    SetDirty();
}

void LayoutGroup::SetDirty() {
    if (!isActiveAndEnabled()) return;
    if (RectTransform* rect = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

// Only this step gathers children; the vertical input and both placing steps reuse the list. It is
// cleared before the early return, so a group without a rectangle keeps no old children.
void LayoutGroup::CalculateLayoutInputHorizontal() {
    _rectChildren.clear();
    RectTransform* self = rectTransform();
    if (!self) return;
    for (GameObject* child : gameObject().children())
        if (RectTransform* rect = LaidOutRect(*child)) _rectChildren.emplace_back(rect);
}

// A child that is gone gives 0 instead of being skipped, so the remaining ids keep their
// positions.
std::vector<int64_t> LayoutGroup::ChildIds() const {
    std::vector<int64_t> ids;
    ids.reserve(_rectChildren.size());
    for (const Ref<RectTransform>& child : _rectChildren)
        ids.push_back(child ? static_cast<int64_t>(child->GetInstanceID()) : 0);
    return ids;
}

// Called at the end of the vertical placing step, when both axes are done.
void LayoutGroup::RememberLaidOut() {
    _laidOutSize = rectSize();
    _laidOutChildren = ChildIds();
    _laidOut = true;
}

// Compares the group's size and the ids and order of its children. A child's own size is not
// looked at.
bool LayoutGroup::ChangedSinceLayout() const {
    if (!_laidOut) return true;
    Vector2 size = rectSize();
    if (!(size == _laidOutSize)) return true;
    // The children it would lay out now, compared with those it did.
    size_t index = 0;
    for (GameObject* child : gameObject().children()) {
        RectTransform* rect = LaidOutRect(*child);
        if (!rect) continue;
        // Order counts: if children 7, 8 become 8, 7, the first comparison already differs.
        if (index >= _laidOutChildren.size() || _laidOutChildren[index] != rect->GetInstanceID()) return true;
        ++index;
    }
    // Catches children missing at the end: with 3 remembered and 2 found, index stops at 2.
    return index != _laidOutChildren.size();
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    AxisOf(_totalMin, axis) = totalMin;
    AxisOf(_totalPreferred, axis) = totalPreferred;
    AxisOf(_totalFlexible, axis) = totalFlexible;
}

// Needs TextAnchor numbered row by row from UpperLeft = 0. MiddleRight is then 5: 5 % 3 = 2 gives
// 1.0 across, and 5 / 3 = 1 gives 0.5 down.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    int a = static_cast<int>(_childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Left or top padding plus the aligned share of the free space. Width 300, padding 10 on each side
// and 180 required leave 100; centred, the start is 10 + 50 = 60. If 380 is required the surplus
// is -100 and the start -40, so centred content overflows on both sides.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float padding = static_cast<float>(axis == 0 ? _padding.horizontal() : _padding.vertical());
    float surplus = AxisOf(rectSize(), axis) - (requiredSpaceWithoutPadding + padding);
    return static_cast<float>(axis == 0 ? _padding.left : _padding.top) + surplus * GetAlignmentOnAxis(axis);
}

// Places the child at its present sizeDelta, for axes on which the group does not control the
// size.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
    SetChildAlongAxis(child, axis, pos, AxisOf(child.sizeDelta(), axis));
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    // With both anchors on the parent's top left corner, sizeDelta is the child's actual size and
    // anchoredPosition is measured from that corner. The formula below depends on both.
    child.SetAnchorMin({0, 1});
    child.SetAnchorMax({0, 1});
    Vector2 sizeDelta = child.sizeDelta();
    AxisOf(sizeDelta, axis) = size;
    child.SetSizeDelta(sizeDelta);
    float pivot = AxisOf(child.pivot(), axis);
    // x grows to the right from the left edge; y down from the top edge, so it is negative.
    Vector2 anchored = child.anchoredPosition();
    // The anchored position is that of the pivot, not of the edge. For pos 20, size 50 and pivot
    // 0.5, x is 20 + 25 = 45 and y is -20 - 25 = -45.
    AxisOf(anchored, axis) = axis == 0 ? pos + size * pivot : -pos - size * (1 - pivot);
    child.SetAnchoredPosition(anchored);
}

// Rows and columns.

void HorizontalOrVerticalLayoutGroup::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    LayoutGroup::Deserialize(f, ctx);
    ctx.Read(f, "spacing", _spacing);
    ctx.Read(f, "childForceExpandWidth", _childForceExpandWidth);
    ctx.Read(f, "childForceExpandHeight", _childForceExpandHeight);
    ctx.Read(f, "childControlWidth", _childControlWidth);
    ctx.Read(f, "childControlHeight", _childControlHeight);
    ctx.Read(f, "reverseArrangement", _reverseArrangement);
}

void HorizontalOrVerticalLayoutGroup::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    LayoutGroup::Serialize(f, ctx);
    ctx.Write(f, "spacing", _spacing);
    ctx.Write(f, "childForceExpandWidth", _childForceExpandWidth);
    ctx.Write(f, "childForceExpandHeight", _childForceExpandHeight);
    ctx.Write(f, "childControlWidth", _childControlWidth);
    ctx.Write(f, "childControlHeight", _childControlHeight);
    ctx.Write(f, "reverseArrangement", _reverseArrangement);
}

// This and the setters below mark a rebuild even when the value stays the same.
void HorizontalOrVerticalLayoutGroup::SetSpacing(float spacing) {
    _spacing = spacing;
    SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandWidth(bool value) {
    _childForceExpandWidth = value;
    SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandHeight(bool value) {
    _childForceExpandHeight = value;
    SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildControlWidth(bool value) {
    _childControlWidth = value;
    SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildControlHeight(bool value) {
    _childControlHeight = value;
    SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetReverseArrangement(bool value) {
    _reverseArrangement = value;
    SetDirty();
}

void HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis, float& min,
                                                 float& preferred, float& flexible) const {
    bool control = axis == 0 ? _childControlWidth : _childControlHeight;
    bool expand = axis == 0 ? _childForceExpandWidth : _childForceExpandHeight;
    // A size the group does not control is fixed: minimum and preferred are both the present size,
    // and nothing stretches.
    if (!control) {
        min = AxisOf(child.sizeDelta(), axis);
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Applies to uncontrolled children too: their cell grows, while the child keeps its size and
    // is aligned inside the cell.
    if (expand) flexible = std::fmax(flexible, 1);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float pad = static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
    // True when the axis runs across the arrangement: heights in a row (false != true) or widths
    // in a column (true != false).
    bool alongOtherAxis = isVertical != (axis == 1);
    for (const Ref<RectTransform>& ref : rectChildren()) {
        RectTransform* child = ref.get();
        if (!child) continue;
        float min, preferred, flexible;
        ChildSizes(*child, axis, min, preferred, flexible);
        if (alongOtherAxis) {
            // Across the arrangement the largest child decides; along it, sizes and spacing add
            // up.
            totalMin = std::fmax(min + pad, totalMin);
            totalPreferred = std::fmax(preferred + pad, totalPreferred);
            totalFlexible = std::fmax(flexible, totalFlexible);
        } else {
            totalMin += min + _spacing;
            totalPreferred += preferred + _spacing;
            totalFlexible += flexible;
        }
    }
    // The loop adds spacing after every child, so the last one is taken off. Three children of 50
    // with spacing 10 and padding 20 give 20 + 180 - 10 = 190.
    if (!alongOtherAxis && !rectChildren().empty()) {
        totalMin -= _spacing;
        totalPreferred -= _spacing;
    }
    // Keeps the preferred total from falling below the minimum, so the range that
    // SetChildrenAlongAxis divides by is not negative.
    totalPreferred = std::fmax(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    float size = AxisOf(rectSize(), axis);
    bool control = axis == 0 ? _childControlWidth : _childControlHeight;
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical != (axis == 1);
    float pad = static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
    std::vector<RectTransform*> children;
    for (const Ref<RectTransform>& ref : rectChildren())
        if (RectTransform* child = ref.get()) children.push_back(child);
    // Reverses a local copy. The stored list keeps the hierarchy's order, which ChangedSinceLayout
    // expects.
    if (_reverseArrangement) std::reverse(children.begin(), children.end());

    if (alongOtherAxis) {
        float inner = size - pad;
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            ChildSizes(*child, axis, min, preferred, flexible);
            // A flexible child may fill the inner space, others stop at their preferred size. With
            // size 200, padding 20, minimum 50 and preferred 120, the result is 180 if flexible
            // and 120 if not.
            float required = ClampLayout(inner, min, flexible > 0 ? size : preferred);
            float start = GetStartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                // Aligns a child of fixed size in its cell: cell 180, child 100, alignment 0.5
                // give an offset of 40.
                float offsetInCell = (required - AxisOf(child->sizeDelta(), axis)) * alignment;
                SetChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }

    float pos = static_cast<float>(axis == 0 ? padding().left : padding().top);
    float flexibleMultiplier = 0;
    // These totals already contain the padding and the spacing.
    float totalMin = GetTotalMinSize(axis), totalPreferred = GetTotalPreferredSize(axis);
    float totalFlexible = GetTotalFlexibleSize(axis);
    float surplus = size - totalPreferred;
    if (surplus > 0) {
        // Free space either moves the whole block by the alignment or is shared out by flexible
        // weight. The padding is subtracted because GetStartOffset adds it again. With 100 left
        // and weights 1 and 3, a unit is worth 25, so the children grow by 25 and 75.
        if (totalFlexible == 0)
            pos = GetStartOffset(axis, totalPreferred - pad);
        else if (totalFlexible > 0)
            flexibleMultiplier = surplus / totalFlexible;
    }
    // Between the minimum and the preferred sizes by how much of that range the group has.
    float minToPreferred = 0;
    // The check avoids dividing by zero. With totals of 100 and 200 and a size of 150 the factor
    // is 0.5, so a child between 20 and 60 gets 40. Below 100 it stays at 0, and children keep
    // their minimum even if they overflow.
    if (totalMin != totalPreferred)
        minToPreferred = ClampLayout((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, min, preferred, flexible);
        float childSize = min + (preferred - min) * minToPreferred + flexible * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - AxisOf(child->sizeDelta(), axis)) * alignment;
            SetChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        // Steps by the cell, not the child's own size, so an uncontrolled child in a stretched
        // cell does not pull the next one closer.
        pos += childSize + _spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    // The base call must come first: it fills the child list that the sums run over.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1, false);
}
void HorizontalLayoutGroup::SetLayoutHorizontal() {
    SetChildrenAlongAxis(0, false);
}
void HorizontalLayoutGroup::SetLayoutVertical() {
    SetChildrenAlongAxis(1, false);
    // Recorded only here, as the vertical step ends the layout.
    RememberLaidOut();
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    // Passing true swaps the roles of the axes: the widest child sets the width, and heights are
    // added up.
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1, true);
}
void VerticalLayoutGroup::SetLayoutHorizontal() {
    SetChildrenAlongAxis(0, true);
}
void VerticalLayoutGroup::SetLayoutVertical() {
    SetChildrenAlongAxis(1, true);
    RememberLaidOut();
}

}  // namespace Engine::UI
