// Bound functions generated from C++ functions and members: Lua::Bind<&T::Method>, Lua::Get/Set<&T::field>.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/Ref.h"
#include "lua/binding/Binding.h"

namespace Lua {
namespace Adapt {

template <class>
inline constexpr bool kNoConversion = false;

// Reads argument i as a parameter of type P, with the checks of Args (a misuse raises ArgError). An object
// parameter taken by pointer may be nil (nullptr); one taken by reference may not.
template <class P>
decltype(auto) Read(const Args& a, int i) {
    using V = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<V, bool>) {
        return a.Bool(i);
    } else if constexpr (std::is_enum_v<V>) {
        return static_cast<V>(a.Int(i));
    } else if constexpr (std::is_same_v<V, int>) {
        return a.Int(i);
    } else if constexpr (std::is_same_v<V, int64_t>) {
        return a.Int64(i);
    } else if constexpr (std::is_integral_v<V>) {
        // Narrower or unsigned integers: a value out of the type's range is refused, not wrapped.
        int64_t v = a.Int64(i);
        bool fits = v >= static_cast<int64_t>(std::numeric_limits<V>::min()) &&
                    (sizeof(V) == 8 || v <= static_cast<int64_t>(std::numeric_limits<V>::max()));
        if (!fits)
            throw ArgError(i, "integer from " + std::to_string(std::numeric_limits<V>::min()) + " to " +
                                  std::to_string(std::numeric_limits<V>::max()) + " expected, got " +
                                  std::to_string(v));
        return static_cast<V>(v);
    } else if constexpr (std::is_floating_point_v<V>) {
        return static_cast<V>(a.Number(i));
    } else if constexpr (std::is_same_v<V, std::string>) {
        return a.String(i);
    } else if constexpr (std::is_same_v<V, std::optional<std::string>>) {
        return a.OptString(i);
    } else if constexpr (std::is_same_v<V, Engine::Vector2>) {
        return a.Vector2(i);
    } else if constexpr (std::is_same_v<V, Engine::Vector3>) {
        return a.Vector3(i);
    } else if constexpr (std::is_same_v<V, Engine::Color>) {
        return a.Color(i);
    } else if constexpr (std::is_same_v<V, Engine::Vector4>) {
        return a.Vector4(i);
    } else if constexpr (std::is_same_v<V, Engine::Quaternion>) {
        return a.Quaternion(i);
    } else if constexpr (std::is_pointer_v<V> && std::is_class_v<std::remove_pointer_t<V>>) {
        return a.Object<std::remove_cv_t<std::remove_pointer_t<V>>>(i, true);
    } else if constexpr (std::is_lvalue_reference_v<P> && std::is_class_v<V>) {
        return static_cast<P>(*a.Object<V>(i));
    } else {
        static_assert(kNoConversion<P>, "no script conversion for this parameter type");
    }
}

// Pushes a result; returns the number of values pushed. Engine objects, by pointer or reference, arrive
// as held weakly; a plain object is pushed only as a shared_ptr (a plain pointer says nothing of its life).
template <class R>
int PushResult(lua_State* L, R&& r) {
    using V = std::remove_cvref_t<R>;
    if constexpr (std::is_enum_v<V>) {
        Push(L, static_cast<int>(r));
    } else if constexpr (std::is_same_v<V, bool>) {
        Push(L, r);
    } else if constexpr (std::is_integral_v<V> && sizeof(V) <= 4) {
        lua_pushnumber(L, static_cast<lua_Number>(r));
    } else if constexpr (std::is_integral_v<V>) {
        Push(L, static_cast<int64_t>(r));
    } else if constexpr (std::is_class_v<V> && std::is_base_of_v<Engine::Object, V>) {
        static_assert(std::is_lvalue_reference_v<R>,
                      "an engine object is pushed from a reference or pointer");
        PushObject(L,
                   const_cast<V*>(&r));  // scripts reach engine objects as mutable, whatever the getter says
    } else if constexpr (std::is_pointer_v<V> && std::is_class_v<std::remove_pointer_t<V>>) {
        using T = std::remove_cv_t<std::remove_pointer_t<V>>;
        static_assert(std::is_base_of_v<Engine::Object, T>,
                      "a plain object has no script life of its own: push it with PushOwned/PushShared");
        PushObject(L, const_cast<T*>(r));
    } else {
        Push(L, std::forward<R>(r));
    }
    return 1;
}

template <class F>
struct Signature;
template <class R, class... P>
struct Signature<R (*)(P...)> {
    using Self = void;
    using Result = R;
    using Params = std::tuple<P...>;
};
template <class R, class... P>
struct Signature<R (*)(P...) noexcept> : Signature<R (*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...)> {
    using Self = C;
    using Result = R;
    using Params = std::tuple<P...>;
};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const> : Signature<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) noexcept> : Signature<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const noexcept> : Signature<R (C::*)(P...)> {};

// What Read<P> returns: a value, an object pointer, or an object reference.
template <class P>
using Stored = decltype(Read<P>(std::declval<const Args&>(), 0));

// Reads every argument in order (a braced list is evaluated left to right, so the first misused argument
// is the one reported), then calls.
template <auto F, class... P, size_t... I>
int CallWith(const Args& a, int first, std::tuple<P...>*, std::index_sequence<I...>) {
    using S = Signature<decltype(F)>;
    std::tuple<Stored<P>...> args{Read<P>(a, first + static_cast<int>(I))...};
    if constexpr (std::is_void_v<typename S::Self>) {
        if constexpr (std::is_void_v<typename S::Result>) {
            F(std::forward<Stored<P>>(std::get<I>(args))...);
            return 0;
        } else {
            return PushResult(a.L(), F(std::forward<Stored<P>>(std::get<I>(args))...));
        }
    } else {
        auto& self = a.Self<typename S::Self>(1);
        if constexpr (std::is_void_v<typename S::Result>) {
            (self.*F)(std::forward<Stored<P>>(std::get<I>(args))...);
            return 0;
        } else {
            return PushResult(a.L(), (self.*F)(std::forward<Stored<P>>(std::get<I>(args))...));
        }
    }
}

template <class M>
struct Member;
template <class V, class C>
struct Member<V C::*> {
    static_assert(!std::is_function_v<V>, "Get and Set take a data member; a method goes through Bind");
    using Self = C;
    using Value = V;
};

}  // namespace Adapt

// The bound function of a C++ function or method: `self` is argument 1 of a method, the parameters follow
// in order, each read and checked as its type says, and the result (if any) is pushed.
//     .Method("SetActive", Lua::Bind<&GameObject::SetActive>)
//     .Property("tag", Lua::Bind<&GameObject::tag>, Lua::Bind<&GameObject::SetTag>)
//     .StaticProperty("deltaTime", Lua::Bind<&Time::deltaTime>)
template <auto F>
int Bind(lua_State* L) {
    using S = Adapt::Signature<decltype(F)>;
    using Params = typename S::Params;
    Args a(L);
    return Adapt::CallWith<F>(a, std::is_void_v<typename S::Self> ? 1 : 2, static_cast<Params*>(nullptr),
                              std::make_index_sequence<std::tuple_size_v<Params>>());
}

// The getter and setter of a data member, as ClassBuilder::Field binds them:
//     .Property("Ip", Lua::Get<&GameSession::Ip>, Lua::Set<&GameSession::Ip>)  // or
//     .Field<&GameSession::Ip>("Ip")
template <auto M>
int Get(lua_State* L) {
    using T = Adapt::Member<decltype(M)>;
    return Adapt::PushResult(L, Args(L).Self<typename T::Self>(1).*M);
}
template <auto M>
int Set(lua_State* L) {
    using T = Adapt::Member<decltype(M)>;
    Args a(L);
    auto& self = a.Self<typename T::Self>(1);
    self.*M = Adapt::Read<typename T::Value>(a, 2);
    return 0;
}

namespace Adapt {
template <class>
struct RefMember;
template <class C, class T>
struct RefMember<Engine::Ref<T> C::*> {
    using Self = C;
    using Target = T;
};
}  // namespace Adapt

// A reference field (Engine::Ref<T>) read as the object or nil, and written with an object or nil:
//     .Property("content", Lua::GetRef<&ScrollRect::content>, Lua::SetRef<&ScrollRect::content>)
template <auto M>
int GetRef(lua_State* L) {
    using R = Adapt::RefMember<decltype(M)>;
    PushObject(L, (Args(L).Self<typename R::Self>(1).*M).get());
    return 1;
}
template <auto M>
int SetRef(lua_State* L) {
    using R = Adapt::RefMember<decltype(M)>;
    Args a(L);
    a.Self<typename R::Self>(1).*M = a.Object<typename R::Target>(2, true);
    return 0;
}

// An event member of a component (Engine::Events::Event), as the script handle of its listener list (read
// only: scripts add listeners, they do not replace the event). Its listener list type must be bound.
template <auto M>
int GetEvent(lua_State* L) {
    using T = Adapt::Member<decltype(M)>;
    PushShared(L, (Args(L).Self<typename T::Self>(1).*M).list());
    return 1;
}

// Writing an event member: the component's event becomes the script's event, the same listener list (a
// script that assigns an event it made and then adds to it reaches the component). Anything but an event
// of that kind is refused.
template <auto M>
int SetEvent(lua_State* L) {
    using T = Adapt::Member<decltype(M)>;
    using List = typename T::Value::List;
    Args a(L);
    auto& self = a.Self<typename T::Self>(1);
    std::shared_ptr<List> list = ToShared<List>(L, 2);
    if (!list) throw ArgError(2, "event expected, got " + KindName(L, 2));
    (self.*M).Share(std::move(list));
    return 0;
}

template <auto M>
ClassBuilder& ClassBuilder::Field(const char* name) {
    return Property(name, Get<M>, Set<M>);
}

}  // namespace Lua
