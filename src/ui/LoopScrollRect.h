// A recycling scroll view: a list (or a grid of several cells a row) of `totalCount` cells of which only
// those covering the viewport, plus one row, exist; cells leaving the view are handed to the ones coming
// into it, and each is filled (data source, then `onUpdateItem`) as it comes into view.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/ui/EventData.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/ScrollRect.h"
#include "ui/LoopScrollSources.h"

// The list runs down (vertical; rows of `cellsPerRow` cells side by side) unless it scrolls horizontally
// only, then it runs to the right (columns of `cellsPerRow` cells one above the other); `reverseDirection`
// starts it at the bottom (right) end. The list places its cells itself, from the content's start corner:
// the content carries no layout group, and its length along the list is set to hold every row.
class LoopScrollRect : public Engine::UI::ScrollRect {
public:
    // The scroll view's own bar visibility (its fields horizontalScrollbarVisibility and the others).
    using ScrollbarVisibility = Engine::UI::ScrollRect::ScrollbarVisibility;
    using ScrollRectDragEvent = Engine::Events::Event<Engine::EventSystems::PointerEventData&>;
    // The cell's rectangle transform and its index.
    using OnUpdateItem = std::function<void(Engine::Transform& cell, int index)>;

    std::string TypeName() const override { return "LoopScrollRect"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "LoopScrollRect" || ScrollRect::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

    std::shared_ptr<LoopScrollPrefabSource> prefabSource = std::make_shared<LoopScrollPrefabSource>();
    std::shared_ptr<LoopScrollDataSource> dataSource;
    OnUpdateItem onUpdateItem;
    int totalCount = 0;  // below 0 counts as 0
    bool reverseDirection = false;
    // The grid: cells a row (a column for a horizontal list), the gaps between cells (x across columns,
    // y between rows) and the content's insets.
    int cellsPerRow = 1;
    Engine::Vector2 spacing;
    Engine::UI::RectOffset padding;
    // Rectangles placed in the list before the row holding a cell (SetSeparatorIndex); hidden until given
    // an index, and while their index is outside 0..totalCount.
    std::vector<Engine::Ref<Engine::RectTransform>> separators;
    ScrollRectDragEvent onBeginDrag, onDrag, onEndDrag;

    float rubberScale() const { return _rubberScale; }
    void SetRubberScale(float value) { _rubberScale = value; }
    bool isDragging() const { return dragging(); }
    // False ends a drag as a release would; true is ignored: a drag begins only with a pointer (its start
    // point is where the content follows from).
    void SetIsDragging(bool value) {
        if (!value) SetDragging(false);
    }

    void RegUpdateItem(OnUpdateItem callback) { onUpdateItem = std::move(callback); }
    // Every cell is given back to the cell source and the list is emptied (totalCount 0).
    void ClearCells();
    // Fills the live cells again (their data changed) and places them anew.
    void RefreshCells();
    // Gives back every cell and fills from the start: cell `offset` at the viewport's start edge (as far
    // as the content allows).
    void RefillCells(int offset = 0);
    // The same from the end: the row of the cell `offset` before the last ends at the viewport's far edge.
    void RefillCellsFromEnd(int offset = 0);
    // Scrolls until the row of cell `index` stands at the viewport's start edge (as far as the content
    // allows), at `speed` canvas units a second (real time), at once when `speed` is 0 or less; a drag
    // stops it. An index outside the list logs an error and nothing moves.
    void SrollToCell(int index, float speed);
    // The cell prefab's size (zero without one).
    Engine::Vector2 GetCellSize() const;
    // Separator `sIndex` stands before the row of cell `index` (-1 hides it); an sIndex outside the
    // separators logs an error.
    void SetSeparatorIndex(int sIndex, int index);
    // The content's places the cells are made for as they come into view: the list's own layout step.
    void SetLayoutHorizontal() { UpdateCells(); }
    void SetLayoutVertical() { UpdateCells(); }
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    // Makes and returns cells so those covering the viewport (plus one row) exist; normally each frame.
    void UpdateCells();

    void OnBeginDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& eventData) override;

    // What the list holds: the first live index and the live cells in index order.
    int firstLiveIndex() const { return _first; }
    const std::deque<Engine::Ref<Engine::GameObject>>& liveCells() const { return _cells; }
    const std::vector<int>& separatorIndexes() const { return _separatorIndex; }

private:
    // The list's geometry along its axis ("length") and across it, in the content's units.
    struct Layout {
        bool vertical = true, reverse = false;
        int count = 0, perRow = 1, rows = 0;
        Engine::Vector2 cell;  // along, across
        float gap = 0, crossGap = 0;
        float startPad = 0, endPad = 0, crossPad = 0;
        struct Separator {
            int row;       // the row it stands before (rows: after the last)
            float length;  // along the list
            int which;     // its place in `separators`
            bool operator==(const Separator&) const = default;
        };
        std::vector<Separator> seps;  // by row, then by place
        bool operator==(const Layout&) const = default;
        float stride() const { return cell.x + gap; }
        float RowStart(int row) const;
        float Length() const;
        int FirstRowEndingAfter(float offset) const;
    };
    Layout CurrentLayout() const;
    // Where the viewport's start edge is from the content's start edge, and the viewport's length, in the
    // content's units; false when there is nothing to measure.
    bool Measure(float& offset, float& viewLength) const;
    void MoveContentTo(float offset);
    float MaxOffset(const Layout& layout, float viewLength) const;
    void PlaceCell(Engine::GameObject& cell, int index) const;
    void PlaceSeparators() const;
    void Fill(Engine::GameObject& cell, int index);
    void ReturnAll();
    void ReturnCell(Engine::Ref<Engine::GameObject>& cell);
    void ApplyLayout();
    void StartRefill(float offsetWanted);
    void AdoptCells();

    Layout _layout;
    bool _laidOut = false;
    std::deque<Engine::Ref<Engine::GameObject>> _cells;
    int _first = 0;
    std::vector<int> _separatorIndex;
    // Cells a copy of a list came with (its original's, live or kept): kept for reuse, never left showing.
    std::vector<Engine::Ref<Engine::GameObject>> _adopted;
    bool _updating = false;  // a cell's callback asking for cells waits for the update it is in
    bool _warnedNoCells = false;
    bool _scrollingTo = false;
    float _scrollTarget = 0, _scrollSpeed = 0;
};
