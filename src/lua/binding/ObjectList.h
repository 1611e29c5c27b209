// Script arguments and results that are lists of engine objects: a list view or a 1-based table in,
// a 0-based list view out; and the getter and setter of a list field of references built on them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "lua/binding/Binding.h"
#include "lua/binding/ListView.h"

namespace Lua {

// The objects of a list view or 1-based table at argument `index`, each checked to be a T; anything else
// is refused before the caller changes a thing.
template <class T>
std::vector<T*> ReadObjectList(lua_State* L, int index) {
    return ReadListArg<T*>(
        L, index, "a list or a table expected",
        [](lua_State* S) -> std::optional<T*> {
            if (T* item = dynamic_cast<T*>(ToEngineObject(S, -1))) return item;
            return std::nullopt;
        },
        [](int i) { return "item " + std::to_string(i) + " is of the wrong kind"; });
}

template <class T>
void PushObjectList(lua_State* L, const std::vector<Engine::Ref<T>>& refs) {
    std::vector<Engine::Object*> items;
    items.reserve(refs.size());
    for (const auto& ref : refs) items.push_back(ref.get());
    PushList(L, std::move(items));
}

namespace Adapt {
template <class>
struct RefListMember;
template <class C, class T>
struct RefListMember<std::vector<Engine::Ref<T>> C::*> {
    using Self = C;
    using Target = T;
};
}  // namespace Adapt

// A list field of references (std::vector<Engine::Ref<T>>) read as a list view of the objects (nil where
// one is gone), and written with a list view or a 1-based table of T, refused whole if any item is not a T:
//     .Property("imgs", Lua::GetRefList<&ComplexButton::imgs>, Lua::SetRefList<&ComplexButton::imgs>)
template <auto M>
int GetRefList(lua_State* L) {
    using R = Adapt::RefListMember<decltype(M)>;
    PushObjectList(L, Args(L).Self<typename R::Self>(1).*M);
    return 1;
}
template <auto M>
int SetRefList(lua_State* L) {
    using R = Adapt::RefListMember<decltype(M)>;
    Args a(L);
    auto& self = a.Self<typename R::Self>(1);
    std::vector<Engine::Ref<typename R::Target>> refs;
    for (typename R::Target* item : ReadObjectList<typename R::Target>(L, 2)) refs.emplace_back(item);
    self.*M = std::move(refs);
    return 0;
}

}  // namespace Lua
