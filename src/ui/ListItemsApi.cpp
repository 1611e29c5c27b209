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
constexpr auto kClick = &Item::onItemClick;

template <auto Member, class T>
int GetRef(lua_State* L) {
    PushObject(L, (Args(L).Self<Item>().*Member).get());
    return 1;
}

template <auto Member, class T>
int SetRef(lua_State* L) {
    Args a(L);
    a.Self<Item>().*Member = a.Object<T>(2, true);
    return 0;
}

int GetTriggerIds(lua_State* L) {
    PushListOf<int32_t>(L, Args(L).Self<RedDot>().GetTriggerIds());
    return 1;
}

// A list view or a 1-based table of integers.
int SetTriggerIds(lua_State* L) {
    Args a(L);
    RedDot& dot = a.Self<RedDot>();
    if (luaL_testudata(L, 2, "vantra.ListView")) {
        lua_getfield(L, 2, "ToTable");
        lua_pushvalue(L, 2);
        lua_call(L, 1, 1);
        lua_replace(L, 2);
    }
    if (!lua_istable(L, 2)) throw ArgError(2, "a list or table of integers expected");
    std::vector<int32_t> ids;
    const int n = static_cast<int>(lua_objlen(L, 2));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, 2, i);
        if (!lua_isnumber(L, -1)) {
            lua_pop(L, 1);
            throw ArgError(2, "item " + std::to_string(i) + " is not an integer");
        }
        ids.push_back(static_cast<int32_t>(lua_tointeger(L, -1)));
        lua_pop(L, 1);
    }
    dot.SetTriggerIds(std::move(ids));
    return 0;
}

}  // namespace

void RegisterListItems(lua_State* L) {
    using Engine::UI::Button;
    using Engine::UI::Image;
    using Engine::UI::Text;
    ClassBuilder(L, "ScrollRectItem", "Engine.Component")
        .Type<Item>()
        .Property("itemBtn", GetRef<&Item::itemBtn, Button>, SetRef<&Item::itemBtn, Button>)
        .Property("imgIconBack", GetRef<&Item::imgIconBack, Image>, SetRef<&Item::imgIconBack, Image>)
        .Property("imgFrame", GetRef<&Item::imgFrame, Image>, SetRef<&Item::imgFrame, Image>)
        .Property("imgIcon", GetRef<&Item::imgIcon, Image>, SetRef<&Item::imgIcon, Image>)
        .Property("labelNum", GetRef<&Item::labelNum, Text>, SetRef<&Item::labelNum, Text>)
        .Property("imgSelected", GetRef<&Item::imgSelected, Image>, SetRef<&Item::imgSelected, Image>)
        .Property("onItemClick", UI::Script::GetField<Item, kClick>, UI::Script::SetField<Item, kClick>)
        .Method("RegOnClick", UI::Script::RegisterField<Item, kClick>)
        .Static("VoidDelegate", UI::Script::DelegateOf);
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
