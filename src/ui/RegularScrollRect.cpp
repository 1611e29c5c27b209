// The paged list's snapping and item scaling.
#include "ui/RegularScrollRect.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/SceneSaveContext.h"
#include "engine/Time.h"

// Turns a drag or an index call into a target scroll position and moves the scroll view there over
// several frames. UpdateItem counts the usable children and derives the page step; the end of a
// drag and the index methods choose _targetPos from it, and Update does the moving while _isRelese
// is set. Scaling runs beside this: Start fits a straight line from world position to scale, and
// Update applies it to the items in tranList. After children are added, removed or switched on or
// off, UpdateItem has to be called again, since only Start calls it here.
RegularScrollRect::RegularScrollRect() : _gameDelta(&Engine::Time::deltaTime) {}

void RegularScrollRect::Deserialize(const nlohmann::json& f, Engine::SceneLoadContext& ctx) {
    // Read into an int first, so that a number outside the enum is refused before _scrType
    // changes; without the key the axis stays as it is.
    int type = static_cast<int>(_scrType);
    if (ctx.Read(f, "_scrType", type)) {
        if (type != 0 && type != 1)
            throw Engine::SceneError("RegularScrollRect on \"" + name() +
                                     "\": _scrType is 0 (hor) or 1 (ver)");
        _scrType = static_cast<scrolleType>(type);
    }
    ctx.ReadComponent(f, "scroll", scroll);
    ctx.Read(f, "sizeScale", sizeScale);
    ctx.Read(f, "moveSpeed", moveSpeed);
    ctx.Read(f, "clickButton", clickButton);
    ctx.Read(f, "scale", scale);
    ctx.Read(f, "regular", regular);
    ctx.Read(f, "showNum", showNum);
    ctx.Read(f, "moveRatio", moveRatio);
}
void RegularScrollRect::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.Write(f, "_scrType", static_cast<int>(_scrType));
    ctx.WriteComponent(f, "scroll", scroll);
    ctx.Write(f, "sizeScale", sizeScale);
    ctx.Write(f, "moveSpeed", moveSpeed);
    ctx.Write(f, "clickButton", clickButton);
    ctx.Write(f, "scale", scale);
    ctx.Write(f, "regular", regular);
    ctx.Write(f, "showNum", showNum);
    ctx.Write(f, "moveRatio", moveRatio);
}

// Falls back to a scroll view on the same object when none was assigned. Position() dereferences
// scroll unchecked, so callers must pass this test first.
bool RegularScrollRect::HasScroll(const char* what) {
    if (!scroll) scroll = gameObject().GetComponent<Engine::UI::ScrollRect>();
    if (scroll && scroll->content) return true;
    Engine::Debug::LogError(std::string("RegularScrollRect on \"") + name() +
                            "\": no scroll view with a content (" + what + ")");
    return false;
}

void RegularScrollRect::Start() {
    if (scale) {
        const bool hor = _scrType == scrolleType::hor;
        const Engine::Vector3 own = transform().position();
        const float c = hor ? own.x : own.y;
        (hor ? _widthPointx : _hightPointy) = c;
        _scaling = false;
        if (transform().childCount() > 0) {
            const Engine::Vector3 first = transform().GetChild(0)->position();
            const float f = hor ? first.x : first.y;
            // A first child at the centre gives no distance to scale by: the items keep their scale.
            if (c != f) {
                // The line gives 1 at the centre c and sizeScale at the first child f. With c =
                // 500, f = 300 and sizeScale 0.8, _k is 0.001 and _b is 0.5, so 300 gives 0.8 and
                // 400 gives 0.9.
                _k = (1 - sizeScale) / (c - f);
                _b = 1 - c * _k;
                _scaling = true;
            }
        }
    }
    // Needed even with scaling off, because snapping depends on the page step computed there.
    UpdateItem();
}

void RegularScrollRect::UpdateItem() {
    if (!HasScroll("UpdateItem")) return;
    tranList.clear();
    Engine::Transform& content = *scroll->content;
    for (int i = 0; i < content.childCount(); ++i) {
        Engine::Transform* child = content.GetChild(i);
        // Inactive children take no part in the page count or in the scaling.
        if (!child->gameObject().activeSelf()) continue;
        if (auto* rect = child->gameObject().rectTransform()) tranList.emplace_back(rect);
    }
    // Ten items with showNum 4 give a last page of 6 and a step of 1/6, so page 3 lies at 0.5.
    _allNum = static_cast<int>(tranList.size());
    // With no more items than fit, the whole list is one page: every snap goes to 0.
    _eachPos = _allNum > showNum ? 1.0f / static_cast<float>(_allNum - showNum) : 0;
    // The list may have shrunk since the index was chosen; only the index is corrected here, the
    // content is not moved.
    if (_curIndex > LastPage()) _curIndex = LastPage();
}

void RegularScrollRect::OnBeginDrag(Engine::EventSystems::PointerEventData&) {
    if (!HasScroll("OnBeginDrag")) return;
    // OnEndDrag compares against this position to find the direction and length of the drag.
    // Clearing _isRelese halts a settle still running, which would otherwise pull against the
    // pointer.
    _lastPos = Position();
    _isRelese = false;
    _curInertiaTime = 0;
    beginEvent.Invoke(_curIndex);
}

void RegularScrollRect::OnDrag(Engine::EventSystems::PointerEventData&) {}

void RegularScrollRect::OnEndDrag(Engine::EventSystems::PointerEventData&) {
    if (!HasScroll("OnEndDrag")) return;
    _isRelese = true;
    const float p = Position();
    _beginPos = p;
    // A zero step means a single page, and the division below needs a step other than zero.
    if (_eachPos == 0) {
        _targetPos = 0;
        _curIndex = 0;
        return;
    }
    // Truncation gives the page at or before p, and a forward drag goes on to the next one unless
    // that passes the last page. With a step of 0.25, dragging from 0.5 to 0.6 goes on to page 3
    // at 0.75, while dragging from 0.75 back to 0.6 goes to page 2 at 0.5.
    int i = static_cast<int>(p / _eachPos);
    if (_lastPos < p && (_allNum - showNum) > i) ++i;
    _targetPos = _eachPos * static_cast<float>(i);
    // A tenth of a step times moveRatio: a step of 0.25 and a ratio of 0.5 give 0.0125. A drag no
    // longer than that leaves _curIndex alone.
    const double threshold = static_cast<double>(_eachPos) * 0.1 * static_cast<double>(moveRatio);
    if (threshold >= std::abs(static_cast<double>(_lastPos) - static_cast<double>(p)))
        _targetPos = _lastPos;  // too short a drag: back to where it began
    else
        _curIndex = i;
}

void RegularScrollRect::Update() {
    if ((regular || clickButton) && _isRelese && scroll && scroll->content) {
        // The timer passes 1 one update before this branch runs, so the content already stands at
        // the target when endEvent fires. The state is cleared first, so a listener may call
        // NextIndex or LastIndex at once.
        if (_curInertiaTime > 1) {
            _curInertiaTime = 0;
            _isRelese = false;
            endEvent.Invoke(_curIndex);
        } else {
            // The timer runs from 0 to 1, so a moveSpeed of 2 settles in about half a second of
            // game time.
            _curInertiaTime += static_cast<float>(_gameDelta()) * moveSpeed;
            const float t = std::clamp(_curInertiaTime, 0.0f, 1.0f);
            scroll->StopMovement();  // the settle, not the scroll view's inertia, moves the content now
            scroll->SetHorizontalNormalizedPosition(_beginPos + (_targetPos - _beginPos) * t);
        }
    }
    if (scale && _scaling) {
        const bool hor = _scrType == scrolleType::hor;
        const float c = hor ? _widthPointx : _hightPointy;
        for (const auto& item : tranList) {
            if (!item) continue;
            const Engine::Vector3 at = item->position();
            float q = hor ? at.x : at.y;
            // Mirrors positions beyond the centre so that one line serves both sides: with the
            // centre at 500, an item at 600 is treated as one at 400.
            if (q > c) q = c - (q - c);
            const float s = q * _k + _b;
            item->SetLocalScale({s, s, s});
        }
    }
}

void RegularScrollRect::SetScrollIndex(int index, bool israpid) {
    if (!HasScroll("SetScrollIndex")) return;
    // An index out of range keeps the previous page and target, and the move below then goes to
    // that target.
    if (index >= 0 && index <= LastPage()) {
        _curIndex = index;
        _targetPos = _eachPos * static_cast<float>(index);
    }
    if (israpid) {
        scroll->SetHorizontalNormalizedPosition(_targetPos);
    } else {
        StartSettleFromHere();
    }
}

// Marks the present position as the start of the move. Callers may set _targetPos before or after
// this, since Update reads it only when it next runs.
void RegularScrollRect::StartSettleFromHere() {
    _isRelese = true;
    _beginPos = Position();
}

void RegularScrollRect::NextIndex() {
    // A timer other than zero means a settle is under way, and the call is ignored. Until Update
    // has advanced the timer, further calls still count, so two calls in a row move two pages.
    if (_curInertiaTime != 0 || !HasScroll("NextIndex")) return;
    StartSettleFromHere();
    if (_curIndex < LastPage()) ++_curIndex;
    _targetPos = _eachPos * static_cast<float>(_curIndex);
}

// Steps back to the previous page, not to the final one; on page 0 the index stays and the settle
// still runs.
void RegularScrollRect::LastIndex() {
    if (_curInertiaTime != 0 || !HasScroll("LastIndex")) return;
    StartSettleFromHere();
    if (_curIndex >= 1) --_curIndex;
    _targetPos = _eachPos * static_cast<float>(_curIndex);
}
