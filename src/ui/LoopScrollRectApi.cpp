// Script face of the recycling list: the scroll view's members, the list's own, its pointer-data drag
// event, the cell source and the data source that objectsToFill makes.
#include "ui/LoopScrollRectApi.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/ui/Scrollbar.h"
#include "lua/binding/Adapters.h"
#include "lua/binding/Delegate.h"
#include "lua/binding/ListView.h"
#include "lua/binding/ObjectList.h"
#include "ui/LoopScrollRect.h"

namespace Lua::Api {
namespace {

using Engine::RectTransform;
using Engine::EventSystems::PointerEventData;
using LS = LoopScrollRect;
using DragList = LoopScrollRect::ScrollRectDragEvent::List;

// A member the list has from an interface the binding layer cannot cast to: called on the list itself.
template <auto F>
int OnList(lua_State* L) {
    LS& self = Args(L).Self<LS>();
    // The branch is picked at compile time by what F returns, and the other one is not
    // instantiated: a void call could not be passed to PushResult.
    if constexpr (std::is_void_v<decltype((self.*F)())>) {
        (self.*F)();
        return 0;
    } else {
        return Adapt::PushResult(L, (self.*F)());
    }
}

// LoopScrollRect.ScrollRectDragEvent.New(): an Engine.Events.EventPointerEventData, the kind the list's drag
// events are.
int NewDragEvent(lua_State* L) {
    PushShared(L, std::make_shared<DragList>());
    return 1;
}

// --- the list's own members --------------------------------------------------------------------------------

int GetPrefabSource(lua_State* L) {
    LS& self = Args(L).Self<LS>();
    // A list is constructed with a source, so nil comes back only once that one has been replaced
    // by none, as SetPrefabSource does for a nil argument.
    if (self.prefabSource)
        PushShared(L, self.prefabSource);
    else
        lua_pushnil(L);
    return 1;
}

// A source a script holds is shared with the list; one not made shared (never from scripts) is refused.
template <class T>
std::shared_ptr<T> SharedArg(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return nullptr;
    T* source = Args(L).Object<T>(index);
    // The owning pointer is recovered from the object itself: a new shared_ptr around the raw
    // pointer would start a second reference count and delete the source twice. lock() yields null
    // when no shared_ptr owns the object, the case refused below.
    std::shared_ptr<T> shared = source->weak_from_this().lock();
    if (!shared) throw ArgError(index, "a source made by New expected");
    return shared;
}

int SetPrefabSource(lua_State* L) {
    // Only the pointer is exchanged: this call neither gives back live cells nor fills any.
    Args(L).Self<LS>().prefabSource = SharedArg<LoopScrollPrefabSource>(L, 2);
    return 0;
}

int GetDataSource(lua_State* L) {
    LS& self = Args(L).Self<LS>();
    if (self.dataSource)
        PushShared(L, self.dataSource);
    else
        lua_pushnil(L);
    return 1;
}

int SetDataSource(lua_State* L) {
    // Nothing is filled here either, so a script follows up with RefreshCells or RefillCells;
    // SetObjectsToFill refreshes by itself.
    Args(L).Self<LS>().dataSource = SharedArg<LoopScrollDataSource>(L, 2);
    return 0;
}

// objectsToFill = {...}: a text data source over the values (each as tostring gives it), totalCount their
// number, and the live cells filled again.
int SetObjectsToFill(lua_State* L) {
    Args a(L);
    LS& self = a.Self<LS>();
    ViewArgToTable(L, 2);
    if (!lua_istable(L, 2)) throw ArgError(2, "an array of values expected");
    std::vector<std::string> texts;
    const int n = static_cast<int>(lua_objlen(L, 2));
    texts.reserve(static_cast<size_t>(n));
    // tostring is fetched once and stays on the stack under each pass; the loop calls a copy,
    // because lua_call consumes the function along with its argument.
    lua_getglobal(L, "tostring");
    // Lua counts from 1 and cells from 0: for {10, "a"} n is 2, the first pass stores "10" for
    // cell 0 and the second "a" for cell 1.
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_rawgeti(L, 2, i);
        lua_call(L, 1, 1);
        size_t length = 0;
        // Taking the length keeps text with embedded zero bytes whole. A null result is stored as
        // an empty string so later indexes stay in step. The copy has to be made before lua_pop,
        // after which Lua may free the text.
        const char* text = lua_tolstring(L, -1, &length);
        texts.emplace_back(text ? std::string(text, length) : std::string());
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // Source and count are both set before RefreshCells, since the cells are filled from them. An
    // empty table gives a count of 0.
    self.dataSource = std::make_shared<LoopScrollArraySource>(std::move(texts));
    self.totalCount = n;
    self.RefreshCells();
    return 0;
}

int GetSeparators(lua_State* L) {
    std::vector<Engine::Object*> items;
    // A reference that resolves to null still takes its slot, so the first element remains the
    // separator SetSeparatorIndex calls 0. The array is built anew on each read; editing it does
    // not change the list's separators, assigning the property does.
    for (const auto& ref : Args(L).Self<LS>().separators) items.push_back(ref.get());
    PushArray(L, std::move(items));
    return 1;
}

// onUpdateItem read: a function that calls whatever the list holds then, with (cell, index).
int CallUpdateItem(lua_State* L) {
    // Upvalue 3 is the list GetUpdateItem pushed. The callback is looked up at the time of the
    // call, so a function a script saved earlier follows later assignments, and does nothing once
    // the callback is cleared.
    auto* self = dynamic_cast<LS*>(ToEngineObject(L, lua_upvalueindex(3)));
    if (!self || !self->onUpdateItem) return 0;
    Args a(L);
    self->onUpdateItem(*a.Object<Engine::Transform>(1), a.Int(2));
    return 0;
}

int GetUpdateItem(lua_State* L) {
    LS& self = Args(L).Self<LS>();
    if (!self.onUpdateItem) {
        lua_pushnil(L);
        return 1;
    }
    // The list has to be pushed right before PushClosure, which takes that one value as the
    // closure's own upvalue.
    PushObject(L, &self);
    PushClosure(L, CallUpdateItem, "LoopScrollRect.onUpdateItem", 1);
    return 1;
}

// onUpdateItem written, or RegUpdateItem: the script function gets the cell's rectangle transform and
// its index; nil clears it.
int SetUpdateItem(lua_State* L) {
    Args a(L);
    LS& self = a.Self<LS>();
    if (lua_isnoneornil(L, 2)) {
        self.onUpdateItem = nullptr;
        return 0;
    }
    // The argument is checked before the assignment, so a refused value leaves the previous
    // callback in place. The lambda holds the LuaFunction by value, which ties that handle's
    // lifetime to the callback's.
    a.Function(2);
    self.onUpdateItem = [fn = LuaFunction::At(L, 2)](Engine::Transform& cell, int index) {
        fn.TryCall(&cell, index);
    };
    return 0;
}

int NewPrefabSource(lua_State* L) {
    Args a(L);
    // New has no self, so the prefab is argument 1, where SetPrefab finds it at 2. make_shared is
    // required: SharedArg accepts only objects a shared_ptr owns.
    PushShared(L, std::make_shared<LoopScrollPrefabSource>(a.Object<Engine::GameObject>(1, true)));
    return 1;
}

int GetPrefab(lua_State* L) {
    PushObject(L, Args(L).Self<LoopScrollPrefabSource>().prefab.get());
    return 1;
}

int SetPrefab(lua_State* L) {
    Args a(L);
    // Only later copies come from the new prefab. Cells already in the pool stay there, and
    // GetObject hands those out before it makes anything new.
    a.Self<LoopScrollPrefabSource>().prefab = a.Object<Engine::GameObject>(2, true);
    return 0;
}

}  // namespace

void RegisterLoopScrollRect(lua_State* L) {
    ClassBuilder(L, "Engine.UI.LoopScrollPrefabSource")
        .Type<LoopScrollPrefabSource>()
        .New(NewPrefabSource)
        .Property("prefab", GetPrefab, SetPrefab);
    // There is no New here: scripts read a data source from a list's dataSource, for instance
    // after objectsToFill has made one, and can assign the same one to another list.
    ClassBuilder(L, "Engine.UI.LoopScrollDataSource").Type<LoopScrollDataSource>();

    // A property without a setter, such as the events, is read-only, and the null getter makes
    // objectsToFill write-only. RegUpdateItem and the onUpdateItem setter can share one function
    // because both receive the list at 1 and the callback at 2.
    ClassBuilder(L, "Engine.UI.LoopScrollRect", "Engine.Component")
        .Type<LS>()
        .Property("prefabSource", GetPrefabSource, SetPrefabSource)
        .Field<&LS::totalCount>("totalCount")
        .Property("dataSource", GetDataSource, SetDataSource)
        .Field<&LS::reverseDirection>("reverseDirection")
        .Property("isDragging", Bind<&LS::isDragging>, Bind<&LS::SetIsDragging>)
        .Field<&LS::horizontal>("horizontal")
        .Field<&LS::vertical>("vertical")
        .Field<&LS::inertia>("inertia")
        .Property("onValueChanged", GetEvent<&LS::onValueChanged>)
        .Property("onBeginDrag", GetEvent<&LS::onBeginDrag>)
        .Property("onDrag", GetEvent<&LS::onDrag>)
        .Property("onEndDrag", GetEvent<&LS::onEndDrag>)
        .Field<&LS::movementType>("movementType")
        .Field<&LS::horizontalScrollbarVisibility>("horizontalScrollbarVisibility")
        .Field<&LS::verticalScrollbarVisibility>("verticalScrollbarVisibility")
        .Property("rubberScale", Bind<&LS::rubberScale>, Bind<&LS::SetRubberScale>)
        .Field<&LS::elasticity>("elasticity")
        .Field<&LS::decelerationRate>("decelerationRate")
        .Field<&LS::scrollSensitivity>("scrollSensitivity")
        .Field<&LS::horizontalScrollbarSpacing>("horizontalScrollbarSpacing")
        .Field<&LS::verticalScrollbarSpacing>("verticalScrollbarSpacing")
        .Property("horizontalNormalizedPosition", Bind<&LS::horizontalNormalizedPosition>,
                  Bind<&LS::SetHorizontalNormalizedPosition>)
        .Property("verticalNormalizedPosition", Bind<&LS::verticalNormalizedPosition>,
                  Bind<&LS::SetVerticalNormalizedPosition>)
        .Property("separators", GetSeparators, SetRefList<&LS::separators>)
        .Property("onUpdateItem", GetUpdateItem, SetUpdateItem)
        .Property("objectsToFill", nullptr, SetObjectsToFill)
        .Property("content", GetRef<&LS::content>, SetRef<&LS::content>)
        .Property("viewport", GetRef<&LS::viewport>, SetRef<&LS::viewport>)
        .Property("horizontalScrollbar", Bind<&LS::horizontalScrollbar>, Bind<&LS::SetHorizontalScrollbar>)
        .Property("verticalScrollbar", Bind<&LS::verticalScrollbar>, Bind<&LS::SetVerticalScrollbar>)
        .Field<&LS::velocity>("velocity")
        .Property("normalizedPosition", Bind<&LS::normalizedPosition>, Bind<&LS::SetNormalizedPosition>)
        .Property("minWidth", OnList<&LS::minWidth>)
        .Property("preferredWidth", OnList<&LS::preferredWidth>)
        .Property("flexibleWidth", OnList<&LS::flexibleWidth>)
        .Property("minHeight", OnList<&LS::minHeight>)
        .Property("preferredHeight", OnList<&LS::preferredHeight>)
        .Property("flexibleHeight", OnList<&LS::flexibleHeight>)
        .Property("layoutPriority", OnList<&LS::layoutPriority>)
        .Method("ClearCells", Bind<&LS::ClearCells>)
        .Method("SrollToCell", Bind<&LS::SrollToCell>)
        .Method("RefreshCells", Bind<&LS::RefreshCells>)
        .Method("RefillCellsFromEnd", Bind<&LS::RefillCellsFromEnd>)
        .Method("RefillCells", Bind<&LS::RefillCells>)
        .Method("Rebuild", Bind<&LS::Rebuild>)
        .Method("StopMovement", Bind<&LS::StopMovement>)
        .Method("OnScroll", Bind<&LS::OnScroll>)
        .Method("OnInitializePotentialDrag", Bind<&LS::OnInitializePotentialDrag>)
        .Method("OnBeginDrag", Bind<&LS::OnBeginDrag>)
        .Method("OnEndDrag", Bind<&LS::OnEndDrag>)
        .Method("OnDrag", Bind<&LS::OnDrag>)
        .Method("CalculateLayoutInputHorizontal", Bind<&LS::CalculateLayoutInputHorizontal>)
        .Method("CalculateLayoutInputVertical", Bind<&LS::CalculateLayoutInputVertical>)
        .Method("SetLayoutHorizontal", Bind<&LS::SetLayoutHorizontal>)
        .Method("SetLayoutVertical", Bind<&LS::SetLayoutVertical>)
        .Method("LayoutComplete", OnList<&LS::LayoutComplete>)
        .Method("GraphicUpdateComplete", OnList<&LS::GraphicUpdateComplete>)
        .Method("IsActive", Bind<&LS::IsActive>)
        .Method("RegUpdateItem", SetUpdateItem)
        .Method("GetCellSize", Bind<&LS::GetCellSize>)
        .Method("SetSeparatorIndex", Bind<&LS::SetSeparatorIndex>)
        .DelegateType("OnUpdateItem");
    // These numbers, and those of ScrollbarVisibility below, are written by hand, so they have to
    // be kept equal to the C++ enum values.
    RegisterEnum(L, "Engine.UI.LoopScrollRect.MovementType",
                 {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
    RegisterEnum(L, "Engine.UI.LoopScrollRect.ScrollbarVisibility",
                 {{"Permanent", 0}, {"AutoHide", 1}, {"AutoHideAndExpandViewport", 2}});
    ClassBuilder(L, "Engine.UI.LoopScrollRect.ScrollRectDragEvent").New(NewDragEvent);
}

}  // namespace Lua::Api
