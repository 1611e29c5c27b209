// GridLayoutGroup: children as cells of one size in rows and columns, filled from a corner along an axis.
#pragma once

#include "engine/ui/LayoutGroup.h"

namespace Engine::UI {

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    std::string TypeName() const override { return "GridLayoutGroup"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "GridLayoutGroup" || LayoutGroup::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    Corner startCorner() const { return _startCorner; }
    void SetStartCorner(Corner corner);
    Axis startAxis() const { return _startAxis; }
    void SetStartAxis(Axis axis);
    Vector2 cellSize() const { return _cellSize; }
    void SetCellSize(Vector2 size);
    Vector2 spacing() const { return _spacing; }
    void SetSpacing(Vector2 spacing);
    Constraint constraint() const { return _constraint; }
    void SetConstraint(Constraint constraint);
    // At least 1: a count of 0 (or less) counts as 1, so no row or column count divides by zero.
    int constraintCount() const { return _constraintCount; }
    void SetConstraintCount(int count);

private:
    // Cells per row (x) and per column (y) that fit or are fixed.
    void CellCounts(int childCount, int& cellCountX, int& cellCountY) const;
    Corner _startCorner = Corner::UpperLeft;
    Axis _startAxis = Axis::Horizontal;
    Vector2 _cellSize{100, 100};
    Vector2 _spacing{0, 0};
    Constraint _constraint = Constraint::Flexible;
    int _constraintCount = 2;
};

}  // namespace Engine::UI
