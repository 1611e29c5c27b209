// Script arguments and results that are lists of engine objects: a list view or a 1-based table in,
// a 0-based list view out.
#pragma once

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "lua/binding/Binding.h"
#include "lua/binding/ListView.h"

namespace UI::Script {

// The objects of a list view or 1-based table at argument `index`, each checked to be a T; anything else
// is refused before the caller changes a thing.
template <class T>
std::vector<T*> ReadObjectList(lua_State* L, int index) {
    if (luaL_testudata(L, index, "vantra.ListView")) {
        lua_getfield(L, index, "ToTable");
        lua_pushvalue(L, index);
        lua_call(L, 1, 1);
        lua_replace(L, index);
    }
    if (!lua_istable(L, index)) throw Lua::ArgError(index, "a list or a table expected");
    std::vector<T*> items;
    const int n = static_cast<int>(lua_objlen(L, index));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, index, i);
        T* item = dynamic_cast<T*>(Lua::ToEngineObject(L, -1));
        lua_pop(L, 1);
        if (!item) throw Lua::ArgError(index, "item " + std::to_string(i) + " is of the wrong kind");
        items.push_back(item);
    }
    return items;
}

template <class T>
void PushObjectList(lua_State* L, const std::vector<Engine::Ref<T>>& refs) {
    std::vector<Engine::Object*> items;
    items.reserve(refs.size());
    for (const auto& ref : refs) items.push_back(ref.get());
    Lua::PushList(L, std::move(items));
}

}  // namespace UI::Script
