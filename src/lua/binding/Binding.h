// The binding layer's API for registration files (src/lua/api/*.cpp): classes, members, values, arguments.
//
// How to register a class (one function per subsystem: src/lua/api/<subsystem>.cpp for the layers below
// the bridge, <layer>/<Class>Api.cpp above it):
//
//     static int Instance(lua_State* L) { Lua::PushPointer(L, &GameSession::Instance()); return 1; }
//
//     void RegisterNet(lua_State* L) {
//         Lua::ClassBuilder(L, "GameSession").Type<GameSession>()
//             .StaticProperty("Instance", Instance)                  // read-only: assigning raises a Lua
//             error .Field<&GameSession::Ip>("Ip")                         // a data member, read and write
//             .Method("IsConnected", Lua::Bind<&GameSession::IsConnected>)
//             .Method("Update", Lua::Bind<&GameSession::Update>);    // scripts:
//             GameSession.Instance:Update()
//     }
//
// - Lua::Bind<&T::Method> (self is argument 1) and Lua::Bind<&Function> (free and static functions) make the
//   bound function of a C++ one: each parameter is read and checked as its type says (bool; int; other
//   integers, refused outside their range; numbers; std::string; std::optional<std::string>, nil for
//   nullopt; Engine vectors and colours; enumerations as numbers; objects: by pointer nil is nullptr, by
//   reference nil is refused) and a result is pushed the same way (engine objects held weakly). Lua::Get and
//   Lua::Set do it for a data member. A property is a getter and a setter: .Property("tag",
//   Lua::Bind<&GameObject::tag>, Lua::Bind<&GameObject::SetTag>). Defaults, lists, byte arrays, overloads
//   and checks of their own need a bound function written out: give it a name (not a lambda), so that a
//   native backtrace through it reads.
// - A bound function is `int f(lua_State*)`: it reads arguments with Lua::Args, pushes its results and
//   returns their count. It may throw: Lua::ArgError and every std::exception become a Lua error with the
//   exception's message once the C++ frames are gone. Do not call luaL_check*/luaL_error in it (they would
//   unwind C++ frames); throw instead. It must leave its arguments in place (checked in debug builds).
// - Paths name the tables: "Helper.Line" is the class Line in the table Helper; engine classes live under
//   "Engine". A base class ("Engine.Component") must be registered, with all its members, before a class
//   that names it as base; the derived class starts with a copy of the base's members.
// - Objects: engine objects (Engine::Object and below) are pushed with PushObject and held weakly (a
//   destroyed one arrives as nil, and a held one fails every member access); plain objects with
//   PushOwned (Lua deletes it), PushShared, or PushPointer (the object outlives the state: singletons).
//   Plain classes are matched by their registered C++ type, so a plain class's base must share its address.
// - No New unless the class lists it: .New(fn). Named callback types: .DelegateType("VoidDelegate").
// - Lists: Lua::PushList(L, std::vector<T>{...}) gives a 0-based view with Count, #, ToTable().
// - Callbacks: Lua::LuaFunction (binding/Delegate.h) keeps a script function; calling it after its state is
//   disposed does nothing; its errors are logged with their traceback.
// - A layer above the Lua bridge keeps its script face in its own folder, in a file named *Api.cpp beside its
//   logic (net/session/GameSessionApi.cpp), built into the companion library vantra_<layer>_api; the host
//   lists every registration function once (src/app/ScriptApi.cpp, through binding/Registrars.h).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "lua/binding/Compat.h"

namespace Engine::EventSystems {
class PointerEventData;
}

namespace Lua {

// Script misuse of argument `index` (1-based); the message names the function and the argument.
struct ArgError : std::runtime_error {
    ArgError(int index, const std::string& detail) : std::runtime_error(detail), index(index) {}
    int index;
};

// A bound function; see the top of this file.
using Function = int (*)(lua_State* L);

// Pushes `fn` as a Lua function; `name` is used in error messages ("Provider.Provide").
void PushFunction(lua_State* L, Function fn, const char* name);
// The same with the `upvalues` values on top of the stack (popped) as the function's own upvalues,
// which it reads at lua_upvalueindex(3), (4), ...
void PushClosure(lua_State* L, Function fn, const char* name, int upvalues);

struct ClassInfo;

// Registers a class table and its instance metatable; members are added by chained calls.
class ClassBuilder {
public:
    ClassBuilder(lua_State* L, const char* path, const char* basePath = nullptr);

    // Binds the C++ type to this class: pushes of a T pick this class, Args::Self<T> accepts it.
    template <class T>
    ClassBuilder& Type() {
        BindType(typeid(T), std::is_base_of_v<Engine::Object, T>);
        return *this;
    }
    ClassBuilder& Method(const char* name, Function fn);
    ClassBuilder& Property(const char* name, Function get, Function set = nullptr);
    ClassBuilder& Static(const char* name, Function fn);
    ClassBuilder& StaticProperty(const char* name, Function get, Function set = nullptr);
    // A read-write property over the data member M (Adapters.h): .Field<&GameSession::Ip>("Ip").
    template <auto M>
    ClassBuilder& Field(const char* name);
    ClassBuilder& New(Function fn) { return Static("New", fn); }
    // A named callback type: `Class.Name(fn)` checks that fn is a function and returns it.
    ClassBuilder& DelegateType(const char* name);
    // Replaces the default text conversion (class name, and object name for engine objects).
    ClassBuilder& ToString(Function fn);

    const ClassInfo& info() const { return *_info; }

private:
    void BindType(const std::type_info& type, bool engineObject);
    lua_State* _L;
    ClassInfo* _info;
};

// An enumeration: read-only fields, and IntToEnum(n) which returns the value n; with `onlyListed`,
// IntToEnum refuses a number that is none of the values (a Lua error).
void RegisterEnum(lua_State* L, const char* path, std::initializer_list<std::pair<const char*, int>> values,
                  bool onlyListed = false);

// Values.
inline void Push(lua_State* L, bool v) {
    lua_pushboolean(L, v);
}
inline void Push(lua_State* L, int v) {
    lua_pushinteger(L, v);
}
inline void Push(lua_State* L, double v) {
    lua_pushnumber(L, v);
}
inline void Push(lua_State* L, float v) {
    lua_pushnumber(L, v);
}
void Push(lua_State* L, int64_t v);  // a number; beyond 2^53 a decimal string (exactness first)
inline void Push(lua_State* L, std::string_view v) {
    lua_pushlstring(L, v.data(), v.size());
}
inline void Push(lua_State* L, const std::string& v) {
    lua_pushlstring(L, v.data(), v.size());
}
inline void Push(lua_State* L, const char* v) {
    if (v)
        lua_pushstring(L, v);
    else
        lua_pushnil(L);
}
// A null string reaches Lua as nil.
inline void Push(lua_State* L, const std::optional<std::string>& v) {
    if (v)
        Push(L, *v);
    else
        lua_pushnil(L);
}
void Push(lua_State* L, Engine::Vector2 v);
void Push(lua_State* L, Engine::Vector3 v);
void Push(lua_State* L, Engine::Color v);
void Push(lua_State* L, Engine::Vector4 v);
void Push(lua_State* L, Engine::Quaternion v);
void Push(lua_State* L, Engine::Rect v);
void Push(lua_State* L, const Engine::Ray& v);
// Pointer event data, as listeners of pointer events get it: the input module's own data when it is shared
// (a script sees its later changes), else a copy. Its class is Engine.EventSystems.PointerEventData.
void Push(lua_State* L, const Engine::EventSystems::PointerEventData& data);

// Engine objects: nil when null or destroyed; the class is that of the dynamic type when registered,
// else that of `fallback`'s type (then Engine.Component / Engine.Object).
void PushObject(lua_State* L, Engine::Object* object, const std::type_info* fallback = nullptr);
template <class T>
void PushObject(lua_State* L, T* object) {
    PushObject(L, static_cast<Engine::Object*>(object), &typeid(T));
}
template <class T>
requires std::is_base_of_v<Engine::Object, T>
void Push(lua_State* L, T* object) {
    PushObject(L, object);
}

// Plain objects of a registered class.
void PushPlain(lua_State* L, void* object, std::shared_ptr<void> owner, const std::type_info& type);
template <class T>
void PushOwned(lua_State* L, std::unique_ptr<T> object) {
    T* raw = object.get();
    PushPlain(L, raw, std::shared_ptr<T>(std::move(object)), typeid(T));
}
template <class T>
void PushShared(lua_State* L, std::shared_ptr<T> object) {
    T* raw = object.get();
    PushPlain(L, raw, std::move(object), typeid(T));
}
template <class T>
void PushPointer(lua_State* L, T* object) {
    PushPlain(L, object, nullptr, typeid(T));
}
template <class T>
void Push(lua_State* L, const std::shared_ptr<T>& object) {
    PushShared(L, object);
}

// What kind of Lua value is at `index`, in words ("string", "GameObject", "destroyed GameObject").
std::string KindName(lua_State* L, int index);

// Object at `index` as T: nullptr when it is nil, not a T, or destroyed.
void* ToPlain(lua_State* L, int index, const std::type_info& type);
Engine::Object* ToEngineObject(lua_State* L, int index);
// The plain object at `index` as T with its shared owner: null when it is not a T or nothing shared keeps
// it alive (a singleton pushed with PushPointer).
std::shared_ptr<void> ToSharedPlain(lua_State* L, int index, const std::type_info& type);
template <class T>
std::shared_ptr<T> ToShared(lua_State* L, int index) {
    return std::static_pointer_cast<T>(ToSharedPlain(L, index, typeid(T)));
}
bool IsDestroyedObject(lua_State* L, int index);

// Reads the arguments of a bound function, raising ArgError on script misuse.
class Args {
public:
    explicit Args(lua_State* L) : _L(L), _count(lua_gettop(L)) {}
    lua_State* L() const { return _L; }
    int Count() const { return _count; }
    bool IsNone(int i) const { return i > _count || lua_isnil(_L, i); }
    int Type(int i) const { return i > _count ? LUA_TNONE : lua_type(_L, i); }

    std::string String(int i) const;
    std::optional<std::string> OptString(int i) const;  // nil or absent: nullopt
    std::string String(int i, std::string fallback) const {
        return OptString(i).value_or(std::move(fallback));
    }
    double Number(int i) const;
    double Number(int i, double fallback) const { return IsNone(i) ? fallback : Number(i); }
    int Int(int i) const;
    int Int(int i, int fallback) const { return IsNone(i) ? fallback : Int(i); }
    int64_t Int64(int i) const;
    bool Bool(int i) const;
    bool Bool(int i, bool fallback) const { return IsNone(i) ? fallback : Bool(i); }
    void Function(int i) const;  // checks that argument i is a function
    Engine::Vector2 Vector2(int i) const;
    Engine::Vector3 Vector3(int i) const;
    Engine::Color Color(int i) const;
    Engine::Vector4 Vector4(int i) const;
    Engine::Quaternion Quaternion(int i) const;  // a missing w reads as 1

    // The object at i as T; throws for a wrong kind, a destroyed object, or nil unless `optional`.
    template <class T>
    T* Object(int i, bool optional = false) const {
        if (IsNone(i)) {
            if (optional) return nullptr;
            throw ArgError(i, std::string("object expected, got ") + KindName(_L, i));
        }
        T* t = nullptr;
        if constexpr (std::is_base_of_v<Engine::Object, T>)
            t = dynamic_cast<T*>(ToEngineObject(_L, i));
        else
            t = static_cast<T*>(ToPlain(_L, i, typeid(T)));
        if (!t) throw ArgError(i, "wrong kind of object: " + KindName(_L, i));
        return t;
    }
    // `self` of an instance method (argument 1), as a reference.
    template <class T>
    T& Self(int i = 1) const {
        return *Object<T>(i);
    }
    // Some engine object, of any class (a C++ cross-cast is the caller's).
    Engine::Object* AnyObject(int i, bool optional = false) const;

private:
    [[noreturn]] void Fail(int i, const char* expected) const;
    lua_State* _L;
    int _count;
};

// Overloads chosen by the number and kinds of arguments. `kinds` has one letter per argument:
// s string, S string or nil, n number, b boolean, f function, F function or nil, t table, o object,
// * anything. The first overload whose length and letters match runs; none matching is an error.
struct Overload {
    const char* kinds;
    Function fn;
};
int Overloaded(lua_State* L, std::initializer_list<Overload> overloads);

}  // namespace Lua

#include "lua/binding/Adapters.h"  // IWYU pragma: export
