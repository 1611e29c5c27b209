// The recycling list: its geometry along the list, which cells the viewport needs, reuse of the rest, the
// refills and the animated scroll to a cell, scroll bars that hide, and its scene fields.
#include "ui/LoopScrollRect.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/Time.h"
#include "engine/ui/CanvasSpace.h"
#include "engine/ui/SceneEnums.h"
#include "engine/ui/Scrollbar.h"

namespace {

using Engine::GameObject;
using Engine::RectTransform;
using Engine::Vector2;
// Shows a long list with only the cell objects its viewport needs. CurrentLayout turns the fields
// into distances along and across the list, ApplyLayout fits the content to them, and Measure
// reads back where the view stands. UpdateCells then returns the cells outside the needed window
// and takes and fills others for its gaps. It relies on _cells being an unbroken run whose front
// cell has the index _first. LateUpdate follows this path each frame; refills and jumps follow it
// at once.
float Along(Vector2 v, bool vertical) {
    return vertical ? v.y : v.x;
}

}  // namespace

// --- geometry ----------------------------------------------------------------------------------------------

float LoopScrollRect::Layout::RowStart(int row) const {
    // With a start pad of 10, a stride of 55, a gap of 5 and a separator of length 20 at row 2,
    // row 1 starts at 65 and row 2 at 10 + 110 + 25 = 145. A separator at the row itself counts,
    // and the early break needs the separators sorted by row.
    float start = startPad + static_cast<float>(row) * stride();
    for (const Separator& s : seps) {
        if (s.row > row) break;
        start += s.length + gap;
    }
    return start;
}

float LoopScrollRect::Layout::Length() const {
    if (rows == 0) return startPad + endPad;
    // The stride includes the gap after a row, and the last row has none: three rows of stride 55
    // with gap 5 and pads of 10 take 10 + 165 - 5 + 10 = 180.
    float length = startPad + static_cast<float>(rows) * stride() - gap + endPad;
    for (const Separator& s : seps) length += s.length + gap;
    return length;
}

int LoopScrollRect::Layout::FirstRowEndingAfter(float offset) const {
    // Halving works because row ends only grow with the row number. With cells of 50, a stride of
    // 55 and no pad, offset 120 gives row 2: row 1 ends at 105 and row 2 at 160. Without rows the
    // result is 0.
    int low = 0, high = rows - 1;  // the answer is in [low, high]; the last row when none ends after
    while (low < high) {
        int mid = low + (high - low) / 2;
        if (RowStart(mid) + cell.x > offset)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

Vector2 LoopScrollRect::GetCellSize() const {
    GameObject* prefab = prefabSource ? prefabSource->prefab.get() : nullptr;
    RectTransform* rect = prefab ? prefab->rectTransform() : nullptr;
    if (!rect) return {0, 0};
    return rect->rect().size();
}

LoopScrollRect::Layout LoopScrollRect::CurrentLayout() const {
    Layout l;
    // Only a list that is horizontal and not vertical runs sideways; with both flags set, or
    // neither, it is vertical.
    l.vertical = !(horizontal && !vertical);
    l.reverse = reverseDirection;
    l.count = std::max(0, totalCount);
    // At least 1, as the row numbers are found by dividing by it. The next line rounds up: 10
    // cells at 3 per row make (10 + 2) / 3 = 4 rows.
    l.perRow = std::max(1, cellsPerRow);
    l.rows = (l.count + l.perRow - 1) / l.perRow;
    Vector2 size = GetCellSize();
    // From here on cell.x is the size along the list and cell.y the size across it, whatever the
    // direction; PlaceCell swaps them back for a vertical list.
    l.cell = l.vertical ? Vector2{size.y, size.x} : Vector2{size.x, size.y};
    l.gap = l.vertical ? spacing.y : spacing.x;
    l.crossGap = l.vertical ? spacing.x : spacing.y;
    const auto pad = [](int v) { return static_cast<float>(v); };
    if (l.vertical) {
        l.startPad = pad(reverseDirection ? padding.bottom : padding.top);
        l.endPad = pad(reverseDirection ? padding.top : padding.bottom);
        l.crossPad = pad(padding.left);
    } else {
        l.startPad = pad(reverseDirection ? padding.right : padding.left);
        l.endPad = pad(reverseDirection ? padding.left : padding.right);
        l.crossPad = pad(padding.top);
    }
    if (l.count > 0) {
        for (size_t i = 0; i < separators.size() && i < _separatorIndex.size(); ++i) {
            const int index = _separatorIndex[i];
            RectTransform* separator = separators[i].get();
            if (!separator || index < 0 || index > l.count) continue;
            // An index equal to the count puts the separator after the last row. With 10 cells at
            // 3 per row, index 7 gives row 2 and index 10 gives row 4; -1 marks a separator
            // without a place and was skipped above.
            const int row = index >= l.count ? l.rows : index / l.perRow;
            l.seps.push_back({row, Along(separator->rect().size(), l.vertical), static_cast<int>(i)});
        }
        // Must be stable: separators at the same row keep the order of the separators field, and
        // PlaceSeparators stacks them in that order.
        std::stable_sort(
            l.seps.begin(), l.seps.end(),
            [](const Layout::Separator& a, const Layout::Separator& b) { return a.row < b.row; });
    }
    return l;
}

bool LoopScrollRect::Measure(float& offset, float& viewLength) const {
    RectTransform* c = content.get();
    RectTransform* view = viewRect();
    if (!c || !view) return false;
    // The direction comes from the layout taken up last, not from the fields, because that is how
    // the content still stands.
    const bool vert = _layout.vertical, reverse = _layout.reverse;
    const Engine::Rect cr = Engine::UI::CanvasRectOf(*c), vr = Engine::UI::CanvasRectOf(*view);
    // Canvas units per content unit, from whichever side of the content has a size.
    const Engine::Rect local = Engine::UI::LocalRectOf(*c);
    float scale = 1;
    if (std::fabs(Along(local.size(), vert)) > 1e-4f)
        scale = Along(cr.size(), vert) / Along(local.size(), vert);
    else if (std::fabs(Along(local.size(), !vert)) > 1e-4f)
        scale = Along(cr.size(), !vert) / Along(local.size(), !vert);
    // Written with a negation so that a NaN scale fails too. Callers must not use the two results
    // after a false.
    if (!(std::fabs(scale) > 1e-6f) || !std::isfinite(scale)) return false;
    float canvasOffset;
    if (vert)
        canvasOffset = reverse ? vr.yMin() - cr.yMin() : cr.yMax() - vr.yMax();
    else
        canvasOffset = reverse ? cr.xMax() - vr.xMax() : vr.xMin() - cr.xMin();
    // How far the view's start edge lies beyond the content's start, in content units; negative
    // when the content is pulled past its start. A content top at 400, a view top at 300 and a
    // scale of 2 give 50.
    offset = canvasOffset / scale;
    viewLength = Along(vr.size(), vert) / scale;
    return std::isfinite(offset) && std::isfinite(viewLength);
}

void LoopScrollRect::MoveContentTo(float offset) {
    RectTransform* c = content.get();
    float now = 0, viewLength = 0;
    if (!c || !Measure(now, viewLength) || std::fabs(offset - now) < 1e-4f) return;
    const bool vert = _layout.vertical;
    // Moving the content up (right) moves the view's start edge down a top-down list (left a reversed
    // horizontal one), and the other way in the other two.
    const float direction = vert != _layout.reverse ? 1.0f : -1.0f;
    // The offset is in the content's own units, but its position is in its parent's, so the
    // difference is multiplied by the content's scale.
    const Engine::Vector3 scale = c->localScale();
    Vector2 position = c->anchoredPosition();
    (vert ? position.y : position.x) += direction * (offset - now) * (vert ? scale.y : scale.x);
    c->SetAnchoredPosition(position);
}

float LoopScrollRect::MaxOffset(const Layout& layout, float viewLength) const {
    // Content shorter than the view gives 0, so it stays at its start.
    return std::max(0.0f, layout.Length() - viewLength);
}

void LoopScrollRect::PlaceCell(GameObject& cell, int index) const {
    RectTransform* r = cell.rectTransform();
    if (!r) return;
    const Layout& l = _layout;
    // At 3 per row, index 7 is row 2, column 1.
    const int row = index / l.perRow, column = index % l.perRow;
    const float along = l.RowStart(row);
    const float across = l.crossPad + static_cast<float>(column) * (l.cell.y + l.crossGap);
    const Vector2 size = l.vertical ? Vector2{l.cell.y, l.cell.x} : Vector2{l.cell.x, l.cell.y};
    const Vector2 pivot = r->pivot();
    Vector2 corner, position;
    if (l.vertical) {
        // Both anchors go to the corner where the list starts. With equal anchors the size delta
        // is the size itself, and the position is the distance from that corner to the cell's
        // pivot.
        corner = {0, l.reverse ? 0.0f : 1.0f};
        position.x = across + pivot.x * size.x;
        // Downwards is negative in a top-down list: a cell 50 high with its pivot in the middle,
        // 100 along, goes to -(100 + 25) = -125.
        position.y = l.reverse ? along + pivot.y * size.y : -(along + (1 - pivot.y) * size.y);
    } else {
        corner = {l.reverse ? 1.0f : 0.0f, 1};
        position.x = l.reverse ? -(along + (1 - pivot.x) * size.x) : along + pivot.x * size.x;
        position.y = -(across + (1 - pivot.y) * size.y);
    }
    r->SetAnchorMin(corner);
    r->SetAnchorMax(corner);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(position);
}

void LoopScrollRect::PlaceSeparators() const {
    const Layout& l = _layout;
    // Separators the layout left out, such as those without an index, stay false here and are
    // hidden at the end.
    std::vector<bool> shown(separators.size(), false);
    for (size_t k = 0; k < l.seps.size(); ++k) {
        const Layout::Separator& s = l.seps[k];
        RectTransform* r = separators[static_cast<size_t>(s.which)].get();
        // Just before its row, after the separators before it at the same row.
        float along = l.RowStart(s.row);
        // RowStart already lies behind all the separators at this row, so this one's length and
        // those after it are taken off. For lengths 20 and 30 with gap 5 before a row at 200, the
        // first starts at 200 - 25 - 35 = 140 and the second at 165.
        for (size_t j = k; j < l.seps.size() && l.seps[j].row == s.row; ++j)
            along -= l.seps[j].length + l.gap;
        const Vector2 size = r->rect().size();
        const Vector2 pivot = r->pivot();
        Vector2 corner, position;
        if (l.vertical) {
            corner = {0, l.reverse ? 0.0f : 1.0f};
            position.x = l.crossPad + pivot.x * size.x;
            position.y = l.reverse ? along + pivot.y * size.y : -(along + (1 - pivot.y) * size.y);
        } else {
            corner = {l.reverse ? 1.0f : 0.0f, 1};
            position.x = l.reverse ? -(along + (1 - pivot.x) * size.x) : along + pivot.x * size.x;
            position.y = -(l.crossPad + (1 - pivot.y) * size.y);
        }
        r->SetAnchorMin(corner);
        r->SetAnchorMax(corner);
        r->SetSizeDelta(size);
        r->SetAnchoredPosition(position);
        shown[static_cast<size_t>(s.which)] = true;
    }
    for (size_t i = 0; i < separators.size(); ++i) {
        RectTransform* r = separators[i].get();
        if (r && r->gameObject().activeSelf() != shown[i]) r->gameObject().SetActive(shown[i]);
    }
}

// Takes up the current fields: the content's length along the list, the live cells' and separators' places.
void LoopScrollRect::ApplyLayout() {
    RectTransform* c = content.get();
    if (!c) return;
    Layout wanted = CurrentLayout();
    // Makes the call cheap when nothing changed, so other methods call it freely before they use
    // _layout.
    if (_laidOut && wanted == _layout) return;
    const bool countChanged = !_laidOut || wanted.count != _layout.count;
    // The start edge is kept along the same axis only.
    const bool sameEdge =
        _laidOut && wanted.vertical == _layout.vertical && wanted.reverse == _layout.reverse;
    float before = 0, viewLength = 0;
    // Must come before the new layout is stored and the content resized, or the old place of the
    // view would be lost.
    const bool measured = sameEdge && Measure(before, viewLength);
    _layout = std::move(wanted);
    _laidOut = true;
    c->SetSizeWithCurrentAnchors(
        _layout.vertical ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal, _layout.Length());
    if (measured) {
        // The start edge stays where it was, whatever the content's pivot; a list that shrank under the
        // view shows its new end at once rather than springing back to it.
        float after = before;
        // With a new length of 500 and a view of 300, a view standing at 900 goes to 200. Only a
        // changed count does this; after other changes a content pulled past its end is left to
        // spring back.
        if (countChanged && before > MaxOffset(_layout, viewLength)) {
            after = MaxOffset(_layout, viewLength);
            StopMovement();
        }
        MoveContentTo(after);
    }
    for (size_t i = 0; i < _cells.size(); ++i)
        if (GameObject* cell = _cells[i].get()) PlaceCell(*cell, _first + static_cast<int>(i));
    PlaceSeparators();
}

// --- cells -------------------------------------------------------------------------------------------------

void LoopScrollRect::Fill(GameObject& cell, int index) {
    Engine::Transform& t = cell.transform();
    // Both receivers are called when both are set, the data source first, so the callback sees a
    // cell the source has already filled.
    if (dataSource) dataSource->ProvideData(t, index);
    if (onUpdateItem) onUpdateItem(t, index);
}

void LoopScrollRect::ReturnCell(Engine::Ref<GameObject>& cell) {
    GameObject* object = cell.get();
    // The slot is emptied before the object is given back, so the list no longer refers to it
    // while the source or Destroy deals with it.
    cell = nullptr;
    if (!object) return;
    if (prefabSource)
        prefabSource->ReturnObject(*object);
    else
        Engine::Object::Destroy(object);
}

void LoopScrollRect::ReturnAll() {
    for (auto& cell : _cells) ReturnCell(cell);
    _cells.clear();
}

void LoopScrollRect::AdoptCells() {
    std::vector<Engine::Ref<GameObject>> adopted = std::move(_adopted);
    _adopted.clear();
    for (auto& cell : adopted)
        if (cell) ReturnCell(cell);
}

void LoopScrollRect::UpdateCells() {
    RectTransform* c = content.get();
    // Filling a cell runs outside code that may call back into the list; the flag turns a nested
    // update away, so the run isn't changed halfway through a loop.
    if (!c || _updating) return;
    _updating = true;
    // Adopted cells go back before any cell is asked for, so the source can hand them out again in
    // this same update.
    AdoptCells();
    ApplyLayout();
    const Layout& l = _layout;
    float offset = 0, viewLength = 0;
    const bool measured = Measure(offset, viewLength);
    // The negated comparisons also catch NaN, and a stride that isn't positive must not reach the
    // division below. An empty list comes this way too, but without the error.
    if (!measured || l.count == 0 || !(l.cell.x > 0) || !(l.stride() > 0)) {
        ReturnAll();
        _first = 0;
        if (l.count > 0 && !_warnedNoCells) {
            _warnedNoCells = true;
            Engine::Debug::LogError("LoopScrollRect on \"" + name() +
                                    "\": no cell prefab with a size to make its cells from");
        }
        _updating = false;
        return;
    }
    // The rows the viewport can touch at once, and one more; the window slides back at the end, so the
    // number of cells never changes while the list scrolls.
    const int windowRows =
        std::min(l.rows, static_cast<int>(std::ceil(std::max(0.0f, viewLength) / l.stride())) + 2);
    int firstRow = l.FirstRowEndingAfter(offset);
    // Near the end the window slides back: with 10 rows and a window of 6, row 8 becomes row 4. It
    // can't go below 0, as the window is never larger than the list.
    if (firstRow + windowRows > l.rows) firstRow = l.rows - windowRows;
    const int first = firstRow * l.perRow;
    // The last row may be partly filled: 10 cells at 3 per row end at 10, not 12.
    const int end = std::min(l.count, (firstRow + windowRows) * l.perRow);

    const bool lost = std::any_of(_cells.begin(), _cells.end(), [](const auto& cell) { return !cell; });
    const int liveEnd = _first + static_cast<int>(_cells.size());
    // A cell destroyed from outside leaves a hole in the run, so the whole window is made anew;
    // the same happens when the run and the window have no cell in common, as after a long jump.
    if (lost || _cells.empty() || end <= _first || first >= liveEnd) {
        ReturnAll();
        _first = first;
    }
    // Both trims come before cells are made, so that the ones scrolled out can be reused for the
    // ones coming in. Moving _first with each removal keeps the rest matched to their indexes.
    while (!_cells.empty() && _first < first) {
        ReturnCell(_cells.front());
        _cells.pop_front();
        ++_first;
    }
    while (!_cells.empty() && _first + static_cast<int>(_cells.size()) > end) {
        ReturnCell(_cells.back());
        _cells.pop_back();
    }
    if (_cells.empty()) _first = first;
    auto make = [&](int index) -> GameObject* {
        GameObject* cell = prefabSource ? prefabSource->GetObject(*c) : nullptr;
        if (!cell && !_warnedNoCells) {
            _warnedNoCells = true;
            Engine::Debug::LogError("LoopScrollRect on \"" + name() + "\": no cell prefab to make cell " +
                                    std::to_string(index) + " from");
        }
        return cell;
    };
    // Grows the run backwards from its front: with cells 5 to 9 and a window from 3, it makes 4
    // and then 3. Stopping at a missing cell keeps the run unbroken, and the next update tries
    // again.
    while (_first > first) {
        GameObject* cell = make(_first - 1);
        if (!cell) break;
        _cells.emplace_front(cell);
        --_first;
        PlaceCell(*cell, _first);
        Fill(*cell, _first);
    }
    while (_first + static_cast<int>(_cells.size()) < end) {
        // Worked out anew at each pass, as the cell just added has lengthened the run.
        const int index = _first + static_cast<int>(_cells.size());
        GameObject* cell = make(index);
        if (!cell) break;
        _cells.emplace_back(cell);
        PlaceCell(*cell, index);
        Fill(*cell, index);
    }
    _updating = false;
}

void LoopScrollRect::StartRefill(float offsetWanted) {
    _scrollingTo = false;
    StopMovement();
    // Even cells that would stay in view go back, so every cell shown after a refill has been
    // filled again.
    ReturnAll();
    _first = 0;
    float now = 0, viewLength = 0;
    if (Measure(now, viewLength))
        MoveContentTo(std::clamp(offsetWanted, 0.0f, MaxOffset(_layout, viewLength)));
    UpdateCells();
}

void LoopScrollRect::RefillCells(int offset) {
    ApplyLayout();
    const Layout& l = _layout;
    // The inner maximum keeps the upper bound from falling below the lower one when the list is
    // empty, which std::clamp doesn't allow.
    const int index = std::clamp(offset, 0, std::max(0, l.count - 1));
    StartRefill(l.count > 0 ? l.RowStart(index / l.perRow) : 0);
}

void LoopScrollRect::RefillCellsFromEnd(int offset) {
    ApplyLayout();
    const Layout& l = _layout;
    float now = 0, viewLength = 0;
    if (l.count == 0 || !Measure(now, viewLength)) {
        StartRefill(0);
        return;
    }
    const int index = std::clamp(l.count - 1 - offset, 0, l.count - 1);
    // Lines up the row's end with the view's end: a row at 990 with cells of 50 in a view of 300
    // gives 740. A negative result, from a list shorter than the view, is clamped in StartRefill.
    StartRefill(l.RowStart(index / l.perRow) + l.cell.x - viewLength);
}

void LoopScrollRect::RefreshCells() {
    UpdateCells();
    // The flag is still set here only when this call came from inside a fill, and the outer loop
    // must then finish alone.
    if (_updating) return;
    _updating = true;
    for (size_t i = 0; i < _cells.size(); ++i)
        if (GameObject* cell = _cells[i].get()) {
            PlaceCell(*cell, _first + static_cast<int>(i));
            Fill(*cell, _first + static_cast<int>(i));
        }
    _updating = false;
}

void LoopScrollRect::ClearCells() {
    _scrollingTo = false;
    StopMovement();
    ReturnAll();
    _first = 0;
    // Set before the layout is taken up, so that the content shrinks to its two pads; only then is
    // it moved to its start.
    totalCount = 0;
    ApplyLayout();
    MoveContentTo(0);
}

void LoopScrollRect::SrollToCell(int index, float speed) {
    ApplyLayout();
    const Layout& l = _layout;
    if (index < 0 || index >= l.count) {
        Engine::Debug::LogError("LoopScrollRect on \"" + name() + "\": SrollToCell(" + std::to_string(index) +
                                ") is outside the " + std::to_string(l.count) + " cells");
        return;
    }
    float now = 0, viewLength = 0;
    if (!Measure(now, viewLength)) return;
    // A cell near the end can't reach the view's start: in a length of 1000 with a view of 300, a
    // row at 900 gives the target 700.
    const float target = std::clamp(l.RowStart(index / l.perRow), 0.0f, MaxOffset(l, viewLength));
    StopMovement();
    // Zero, negative and NaN speeds jump there at once, and the cells are updated in the same
    // call.
    if (!(speed > 0)) {
        _scrollingTo = false;
        MoveContentTo(target);
        UpdateCells();
        return;
    }
    // Only the goal is stored; LateUpdate makes the steps. The target is a fixed offset, so a
    // later change of the layout doesn't move it.
    _scrollingTo = true;
    _scrollTarget = target;
    _scrollSpeed = speed;
}

void LoopScrollRect::SetSeparatorIndex(int sIndex, int index) {
    if (sIndex < 0 || static_cast<size_t>(sIndex) >= separators.size()) {
        Engine::Debug::LogError("LoopScrollRect on \"" + name() + "\": no separator " +
                                std::to_string(sIndex) + " (it has " + std::to_string(separators.size()) +
                                ")");
        return;
    }
    // New entries get -1, which leaves those separators hidden until they are given an index.
    if (_separatorIndex.size() < separators.size()) _separatorIndex.resize(separators.size(), -1);
    _separatorIndex[static_cast<size_t>(sIndex)] = index;
    ApplyLayout();
}

// --- frame and pointer -------------------------------------------------------------------------------------

void LoopScrollRect::LateUpdate() {
    if (_separatorIndex.size() < separators.size()) _separatorIndex.resize(separators.size(), -1);
    ApplyLayout();
    if (_scrollingTo) {
        float now = 0, viewLength = 0;
        // The user's drag wins over the animated scroll and ends it for good, rather than pausing
        // it.
        if (dragging() || !Measure(now, viewLength)) {
            _scrollingTo = false;
        } else {
            // Unscaled time keeps the scroll moving while game time is slowed or stopped. A speed
            // of 500 at 0.02 seconds a frame makes steps of 10.
            const float step = _scrollSpeed * static_cast<float>(Engine::Time::unscaledDeltaTime());
            const float distance = _scrollTarget - now;
            // The last step lands exactly on the target, so the scroll can't swing back and forth
            // around it.
            if (std::fabs(distance) <= step) {
                MoveContentTo(_scrollTarget);
                _scrollingTo = false;
            } else {
                MoveContentTo(now + (distance > 0 ? step : -step));
            }
            StopMovement();
        }
    }
    ScrollRect::LateUpdate();  // the bars' visibility too
    // Comes after the base class has moved the content, so the cells match the position this frame
    // shows.
    UpdateCells();
}

void LoopScrollRect::OnEnable() {
    ScrollRect::OnEnable();
    AdoptCells();
}

void LoopScrollRect::OnDisable() {
    ScrollRect::OnDisable();
    // Otherwise the list would resume an old scroll when it is enabled again.
    _scrollingTo = false;
}

void LoopScrollRect::OnBeginDrag(Engine::EventSystems::PointerEventData& eventData) {
    ScrollRect::OnBeginDrag(eventData);
    // The base class decides whether the drag starts; listeners hear nothing of one it refused.
    if (!dragging()) return;
    _scrollingTo = false;
    onBeginDrag.Invoke(eventData);
}

void LoopScrollRect::OnDrag(Engine::EventSystems::PointerEventData& eventData) {
    const bool wasDragging = dragging();
    ScrollRect::OnDrag(eventData);
    if (wasDragging) onDrag.Invoke(eventData);
}

void LoopScrollRect::OnEndDrag(Engine::EventSystems::PointerEventData& eventData) {
    // Read before the base call, which ends the drag; asked afterwards, the event would be lost.
    const bool wasDragging = dragging();
    ScrollRect::OnEndDrag(eventData);
    if (wasDragging) onEndDrag.Invoke(eventData);
}

// --- scene fields ------------------------------------------------------------------------------------------

void LoopScrollRect::Deserialize(const nlohmann::json& f, Engine::SceneLoadContext& ctx) {
    ScrollRect::Deserialize(f, ctx);
    if (f.contains("prefabSource")) {
        const nlohmann::json& source = f["prefabSource"];
        if (source.is_null()) {
            prefabSource = nullptr;
        } else {
            // An existing source is kept and only its prefab replaced, so its pool isn't thrown
            // away. An explicit null removes the source, and a missing key leaves it alone.
            if (!prefabSource) prefabSource = std::make_shared<LoopScrollPrefabSource>();
            ctx.Read(source, "prefab", prefabSource->prefab);
        }
    }
    ctx.Read(f, "totalCount", totalCount);
    ctx.Read(f, "reverseDirection", reverseDirection);
    ctx.Read(f, "rubberScale", _rubberScale);
    ctx.Read(f, "cellsPerRow", cellsPerRow);
    ctx.Read(f, "spacing", spacing);
    if (f.contains("padding") && f["padding"].is_object()) {
        const nlohmann::json& p = f["padding"];
        ctx.Read(p, "left", padding.left);
        ctx.Read(p, "right", padding.right);
        ctx.Read(p, "top", padding.top);
        ctx.Read(p, "bottom", padding.bottom);
    }
    if (f.contains("separators") && f["separators"].is_array()) {
        separators.clear();
        // An entry that isn't a string still adds an empty separator, so that the positions go on
        // matching those in separatorIndexes.
        for (const auto& entry : f["separators"])
            separators.emplace_back(
                entry.is_string() ? ctx.ResolveComponent<RectTransform>(entry.get<std::string>()) : nullptr);
    }
    _separatorIndex.assign(separators.size(), -1);
    if (f.contains("separatorIndexes") && f["separatorIndexes"].is_array()) {
        const auto& indexes = f["separatorIndexes"];
        for (size_t i = 0; i < indexes.size() && i < _separatorIndex.size(); ++i)
            if (indexes[i].is_number_integer()) _separatorIndex[i] = indexes[i].get<int>();
    }
    // A copy's cells (the original's, copied with its content): given to the cell source once enabled.
    _adopted.clear();
    if (f.contains("cells") && f["cells"].is_array())
        for (const auto& entry : f["cells"])
            if (entry.is_string())
                if (GameObject* cell = ctx.ResolveObject(entry.get<std::string>()))
                    _adopted.emplace_back(cell);
    // Makes the next ApplyLayout take up the loaded fields even if they give an equal layout,
    // without trying to keep the old view position.
    _laidOut = false;
}

void LoopScrollRect::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ScrollRect::Serialize(f, ctx);
    if (prefabSource) {
        nlohmann::json source = nlohmann::json::object();
        ctx.Write(source, "prefab", prefabSource->prefab);
        f["prefabSource"] = std::move(source);
    } else {
        f["prefabSource"] = nullptr;
    }
    ctx.Write(f, "totalCount", totalCount);
    ctx.Write(f, "reverseDirection", reverseDirection);
    ctx.Write(f, "rubberScale", _rubberScale);
    ctx.Write(f, "cellsPerRow", cellsPerRow);
    ctx.Write(f, "spacing", spacing);
    f["padding"] = {
        {"left", padding.left}, {"right", padding.right}, {"top", padding.top}, {"bottom", padding.bottom}};
    ctx.WriteList(f, "separators", separators);
    std::vector<int> indexes = _separatorIndex;
    // The stored indexes can lag behind a changed separators list, so a copy is brought to the
    // same length, with -1 for those without a place.
    indexes.resize(separators.size(), -1);
    f["separatorIndexes"] = indexes;
    // The cells under the content, so a copy takes its copies of them for reuse instead of showing them.
    nlohmann::json cells = nlohmann::json::array();
    RectTransform* c = content.get();
    auto add = [&](const Engine::Ref<GameObject>& cell) {
        // Cells that are gone or kept under another parent are left out, as only the content's own
        // children come along with a copy of it.
        if (cell && c && cell->transform().parent() == c) cells.push_back(ctx.Reference(cell.get()));
    };
    for (const auto& cell : _cells) add(cell);
    if (prefabSource)
        for (const auto& cell : prefabSource->pool()) add(cell);
    for (const auto& cell : _adopted) add(cell);
    f["cells"] = std::move(cells);
}
