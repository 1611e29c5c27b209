// Script access to a component's callback fields (std::function members): reading one gives a function
// that calls whatever the field holds when it is called (nil when a script cleared it); writing one takes
// a function, or nil to clear it. For the *Api.cpp files of this folder.
#pragma once

#include <functional>
#include <type_traits>

#include "lua/binding/Binding.h"
#include "lua/binding/Delegate.h"

namespace UI::Script {

// The argument a script passes to such a function, as the field's parameter type.
template <class A>
A ArgAs(lua_State* L, int i) {
    if constexpr (std::is_same_v<A, bool>)
        return lua_toboolean(L, i) != 0;
    else
        return static_cast<A>(Lua::Args(L).Number(i));
}

template <class C, auto F, class... A>
int CallField(lua_State* L) {
    // Upvalue 3 (after the binding layer's own two) is the component.
    auto* self = dynamic_cast<C*>(Lua::ToEngineObject(L, lua_upvalueindex(3)));
    if (!self) return 0;  // destroyed since: nothing to call
    auto& field = self->*F;
    if (field) {
        if constexpr (sizeof...(A) == 0)
            field();
        else
            field(ArgAs<A>(L, 1)...);
    }
    return 0;
}

template <class C, auto F, class... A>
int GetField(lua_State* L) {
    C& self = Lua::Args(L).Self<C>();
    if (!(self.*F)) {
        lua_pushnil(L);
        return 1;
    }
    Lua::PushObject(L, &self);
    Lua::PushClosure(L, CallField<C, F, A...>, "callback", 1);
    return 1;
}

template <class C, auto F, class... A>
int SetField(lua_State* L) {
    Lua::Args a(L);
    C& self = a.Self<C>();
    self.*F = lua_isnoneornil(L, 2) ? std::function<void(A...)>() : Lua::DelegateFactory::Create<A...>(L, 2);
    return 0;
}

// A registration operation (RegOnClick(cb)): replaces the field; nil clears it.
template <class C, auto F, class... A>
int RegisterField(lua_State* L) {
    return SetField<C, F, A...>(L);
}

// The constructor function of a delegate type (ComplexButton.VoidDelegate(fn)): the function itself.
inline int DelegateOf(lua_State* L) {
    Lua::Args(L).Function(1);
    lua_pushvalue(L, 1);  // the results lie above the arguments
    return 1;
}

}  // namespace UI::Script
