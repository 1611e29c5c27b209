// Grid layout: how many cells fit or are fixed per row and column, and where each child's cell is.
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/SceneEnums.h"

namespace Engine::UI {

namespace {
using Corner = GridLayoutGroup::Corner;
using Axis = GridLayoutGroup::Axis;
using Constraint = GridLayoutGroup::Constraint;
const EnumNames<Corner> kCornerNames = {{"UpperLeft", Corner::UpperLeft},
                                        {"UpperRight", Corner::UpperRight},
                                        {"LowerLeft", Corner::LowerLeft},
                                        {"LowerRight", Corner::LowerRight}};
const EnumNames<Axis> kAxisNames = {{"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical}};
const EnumNames<Constraint> kConstraintNames = {{"Flexible", Constraint::Flexible},
                                                {"FixedColumnCount", Constraint::FixedColumnCount},
                                                {"FixedRowCount", Constraint::FixedRowCount}};
}  // namespace

void GridLayoutGroup::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    LayoutGroup::Deserialize(f, ctx);
    ReadEnum(f, "startCorner", kCornerNames, _startCorner);
    ReadEnum(f, "startAxis", kAxisNames, _startAxis);
    ctx.Read(f, "cellSize", _cellSize);
    ctx.Read(f, "spacing", _spacing);
    ReadEnum(f, "constraint", kConstraintNames, _constraint);
    int count = _constraintCount;
    // Read through a local so that the field never holds a count below 1, by which CeilDiv would
    // divide.
    if (ctx.Read(f, "constraintCount", count)) _constraintCount = std::max(1, count);
}

void GridLayoutGroup::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    LayoutGroup::Serialize(f, ctx);
    f["startCorner"] = EnumName(kCornerNames, _startCorner);
    f["startAxis"] = EnumName(kAxisNames, _startAxis);
    ctx.Write(f, "cellSize", _cellSize);
    ctx.Write(f, "spacing", _spacing);
    f["constraint"] = EnumName(kConstraintNames, _constraint);
    ctx.Write(f, "constraintCount", _constraintCount);
}

void GridLayoutGroup::SetStartCorner(Corner corner) {
    _startCorner = corner;
    SetDirty();
}
void GridLayoutGroup::SetStartAxis(Axis axis) {
    _startAxis = axis;
    SetDirty();
}
void GridLayoutGroup::SetCellSize(Vector2 size) {
    _cellSize = size;
    SetDirty();
}
void GridLayoutGroup::SetSpacing(Vector2 spacing) {
    _spacing = spacing;
    SetDirty();
}
void GridLayoutGroup::SetConstraint(Constraint constraint) {
    _constraint = constraint;
    SetDirty();
}
void GridLayoutGroup::SetConstraintCount(int count) {
    _constraintCount = std::max(1, count);
    SetDirty();
}

namespace {
// ceil(count / per) for whole numbers, per >= 1.
int CeilDiv(int count, int per) {
    // 7 by 3 gives 2 + 1 = 3, and 6 by 3 gives 2. Adding per - 1 before dividing would overflow
    // when CellsThatFit returned INT_MAX; this way 5 by INT_MAX is 0 + 1 = 1.
    return count / per + (count % per > 0 ? 1 : 0);
}
// How many cells of `cell` with `spacing` between fit in `space`: at least 1; unbounded when a cell takes
// no room.
int CellsThatFit(float space, float cell, float spacing) {
    // Written as a negated comparison so that a NaN size also ends here and not in the division.
    if (!(cell + spacing > 0)) return INT_MAX;
    // n cells have only n - 1 gaps, so one spacing is added to the space first: 320 with cells of
    // 100 and spacing 10 gives 330 / 110 = 3. The small extra keeps an exact fit from rounding
    // down to one cell fewer.
    return std::max(1, FloorToInt((space + spacing + 0.001f) / (cell + spacing)));
}
}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int count = static_cast<int>(rectChildren().size());
    int minColumns = 0, preferredColumns = 0;
    if (_constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = _constraintCount;
    } else if (_constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(count, _constraintCount);
    } else {
        minColumns = 1;
        // Aims at a block about as wide as it is tall in cells: 10 children have a root of about
        // 3.16, so 4 columns are preferred, while the minimum stays at one.
        preferredColumns = CeilToInt(std::sqrt(static_cast<float>(count)));
    }
    float pad = static_cast<float>(padding().horizontal());
    // Each column is counted with a spacing and the surplus one is taken off at the end: 3 columns
    // of 100 with spacing 10 and padding 20 need 20 + 330 - 10 = 340.
    SetLayoutInputForAxis(
        pad + (_cellSize.x + _spacing.x) * static_cast<float>(minColumns) - _spacing.x,
        pad + (_cellSize.x + _spacing.x) * static_cast<float>(preferredColumns) - _spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int count = static_cast<int>(rectChildren().size());
    int minRows = 0;
    if (_constraint == Constraint::FixedColumnCount) {
        minRows = CeilDiv(count, _constraintCount);
    } else if (_constraint == Constraint::FixedRowCount) {
        minRows = _constraintCount;
    } else {
        // The row count follows from the current width, so the width must be settled before this
        // pass. With room for 3 cells across, 7 children need 3 rows.
        int perRow =
            CellsThatFit(rectSize().x - static_cast<float>(padding().horizontal()), _cellSize.x, _spacing.x);
        minRows = CeilDiv(count, perRow);
    }
    float space = static_cast<float>(padding().vertical()) +
                  (_cellSize.y + _spacing.y) * static_cast<float>(minRows) - _spacing.y;
    SetLayoutInputForAxis(space, space, -1, 1);
}

// Gives the grid's capacity, which may exceed the number of children; SetLayoutVertical trims it.
// In the flexible case each axis is measured on its own, so the two counts need not multiply to
// `count`.
void GridLayoutGroup::CellCounts(int count, int& cellCountX, int& cellCountY) const {
    cellCountX = 1;
    cellCountY = 1;
    if (_constraint == Constraint::FixedColumnCount) {
        cellCountX = _constraintCount;
        if (count > cellCountX) cellCountY = CeilDiv(count, cellCountX);
    } else if (_constraint == Constraint::FixedRowCount) {
        cellCountY = _constraintCount;
        if (count > cellCountY) cellCountX = CeilDiv(count, cellCountY);
    } else {
        Vector2 size = rectSize();
        cellCountX =
            CellsThatFit(size.x - static_cast<float>(padding().horizontal()), _cellSize.x, _spacing.x);
        cellCountY = CellsThatFit(size.y - static_cast<float>(padding().vertical()), _cellSize.y, _spacing.y);
    }
}

void GridLayoutGroup::SetLayoutHorizontal() {
    // Sizes only; the positions follow with the vertical pass, when both axes' sizes are known.
    for (const Ref<RectTransform>& ref : rectChildren())
        if (RectTransform* child = ref.get()) {
            // With both anchors on the same point, the size delta is the child's size itself and
            // not an addition to a stretched span.
            child->SetAnchorMin({0, 1});
            child->SetAnchorMax({0, 1});
            child->SetSizeDelta(_cellSize);
        }
}

void GridLayoutGroup::SetLayoutVertical() {
    std::vector<RectTransform*> children;
    // Children that are gone are left out before counting, so they leave no empty cell.
    for (const Ref<RectTransform>& ref : rectChildren())
        if (RectTransform* child = ref.get()) children.push_back(child);
    int count = static_cast<int>(children.size());
    RememberLaidOut();
    // The clamps below would otherwise get an upper bound of 0 under a lower bound of 1.
    if (count == 0) return;
    int cellCountX, cellCountY;
    CellCounts(count, cellCountX, cellCountY);
    int cellsPerMainAxis, actualX, actualY;
    if (_startAxis == Axis::Horizontal) {
        // Kept untrimmed for the wrapping below. At INT_MAX, i % cellsPerMainAxis is i and i /
        // cellsPerMainAxis is 0, so all children share one line.
        cellsPerMainAxis = cellCountX;
        // Trims the block to the cells in use, so that alignment works on what is visible: a
        // capacity of 5 by 4 with 3 children becomes 3 by 1.
        actualX = ClampLayout(cellCountX, 1, count);
        actualY = ClampLayout(cellCountY, 1, CeilDiv(count, cellsPerMainAxis));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = ClampLayout(cellCountY, 1, count);
        actualX = ClampLayout(cellCountX, 1, CeilDiv(count, cellsPerMainAxis));
    }
    float requiredX =
        static_cast<float>(actualX) * _cellSize.x + static_cast<float>(actualX - 1) * _spacing.x;
    float requiredY =
        static_cast<float>(actualY) * _cellSize.y + static_cast<float>(actualY - 1) * _spacing.y;
    float startX = GetStartOffset(0, requiredX);
    float startY = GetStartOffset(1, requiredY);
    // Relies on the numeric values of Corner: 1 and 3 mirror the columns, 2 and 3 the rows.
    // Renumbering the enum would change layouts even though scenes store names.
    int corner = static_cast<int>(_startCorner);
    for (int i = 0; i < count; ++i) {
        // With 3 cells per line, child 5 lands at column 2, row 1 when filling rows first, and at
        // column 1, row 2 when filling columns first.
        int x = _startAxis == Axis::Horizontal ? i % cellsPerMainAxis : i / cellsPerMainAxis;
        int y = _startAxis == Axis::Horizontal ? i / cellsPerMainAxis : i % cellsPerMainAxis;
        // Mirrored within the trimmed block, not the full capacity, so the cells stay in line with
        // the start offsets: with 3 columns in use, column 0 becomes 2.
        if (corner % 2 == 1) x = actualX - 1 - x;
        if (corner / 2 == 1) y = actualY - 1 - y;
        SetChildAlongAxis(*children[i], 0, startX + (_cellSize.x + _spacing.x) * static_cast<float>(x),
                          _cellSize.x);
        SetChildAlongAxis(*children[i], 1, startY + (_cellSize.y + _spacing.y) * static_cast<float>(y),
                          _cellSize.y);
    }
}

}  // namespace Engine::UI
