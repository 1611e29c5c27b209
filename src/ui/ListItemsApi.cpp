// Script face of ScrollRectItem and RedDot.
#include "ui/ListItemsApi.h"

#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Widgets.h"
#include "lua/binding/Adapters.h"
#include "lua/binding/ListView.h"
#include "ui/DelegateFields.h"
#include "ui/RedDot.h"
#include "ui/ScrollRectItem.h"

namespace Lua::Api {
namespace {

using Item = ScrollRectItem;
// Describes the list entry and the notification dot to scripts. Object references and plain fields
// go through the shared binding templates, the click delegate through those of UI::Script, and the
// dot's trigger ids through two functions here that convert between a C++ vector and a script's
// list. The member pointer is a constant because the delegate templates take it as a template
// argument.
constexpr auto kClick = &Item::onItemClick;

int GetTriggerIds(lua_State* L) {
    PushListOf<int32_t>(L, Args(L).Self<RedDot>().GetTriggerIds());
    return 1;
}

// A list view or a 1-based table of integers.
int SetTriggerIds(lua_State* L) {
    Args a(L);
    RedDot& dot = a.Self<RedDot>();
    // The whole list is read before SetTriggerIds is called, so an item that isn't a number leaves
    // the dot with the ids it had.
    dot.SetTriggerIds(ReadListArg<int32_t>(
        L, 2, "a list or table of integers expected",
        [](lua_State* S) -> std::optional<int32_t> {
            // lua_isnumber also accepts a string that reads as a number, so "12" passes as 12.
            if (!lua_isnumber(S, -1)) return std::nullopt;
            return static_cast<int32_t>(lua_tointeger(S, -1));
        },
        [](int i) { return "item " + std::to_string(i) + " is not an integer"; }));
    return 0;
}

}  // namespace

// The click delegate is reached in two ways, by assigning onItemClick or by calling RegOnClick,
// and both work on the same member.
void RegisterListItems(lua_State* L) {
    ClassBuilder(L, "ScrollRectItem", "Engine.Component")
        .Type<Item>()
        .Property("itemBtn", GetRef<&Item::itemBtn>, SetRef<&Item::itemBtn>)
        .Property("imgIconBack", GetRef<&Item::imgIconBack>, SetRef<&Item::imgIconBack>)
        .Property("imgFrame", GetRef<&Item::imgFrame>, SetRef<&Item::imgFrame>)
        .Property("imgIcon", GetRef<&Item::imgIcon>, SetRef<&Item::imgIcon>)
        .Property("labelNum", GetRef<&Item::labelNum>, SetRef<&Item::labelNum>)
        .Property("imgSelected", GetRef<&Item::imgSelected>, SetRef<&Item::imgSelected>)
        .Property("onItemClick", UI::Script::GetField<Item, kClick>, UI::Script::SetField<Item, kClick>)
        .Method("RegOnClick", UI::Script::RegisterField<Item, kClick>)
        .Static("VoidDelegate", UI::Script::DelegateOf);
    // GetTriggerIds serves as both the property's getter and a method, as the dot is argument 1
    // either way.
    ClassBuilder(L, "RedDot", "Engine.Component")
        .Type<RedDot>()
        .Field<&RedDot::rootName>("rootName")
        .Field<&RedDot::dotName>("dotName")
        .Field<&RedDot::parentName>("parentName")
        .Field<&RedDot::isLeaf>("isLeaf")
        .Property("triggerIds", GetTriggerIds, SetTriggerIds)
        .Method("GetRootName", Bind<&RedDot::GetRootName>)
        .Method("GetName", Bind<&RedDot::GetName>)
        .Method("GetParentName", Bind<&RedDot::GetParentName>)
        .Method("GetTriggerIds", GetTriggerIds);
}

}  // namespace Lua::Api
