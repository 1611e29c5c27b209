// Class tables, instance metatables, the call trampoline, object pushes and argument reading.
#include "lua/binding/Binding.h"

#include <cmath>
#include <cstring>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "lua/binding/Object.h"
#include "lua/binding/StackCheck.h"

namespace Lua {
namespace {

// Lets scripts use C++ classes through class tables and boxed pointers. ClassBuilder records a
// class in the per-state StateData and fills registry tables of methods, getters and setters,
// which the closures in its metatables look up. Calls to bound functions enter through Trampoline,
// which turns C++ exceptions into Lua errors, while Args checks and reads the stack. Objects go
// out as boxes from PushObject or PushPlain, and ToBox recognises them when they come back. A base
// class must be registered before the classes derived from it, and a plain type must be bound
// before its objects are pushed.
const char* const kDataKey = "vantra.data";
const char* const kObjectCacheKey = "vantra.objects";

// --- state data --------------------------------------------------------------------------------------

int DataGc(lua_State* L) {
    // Runs when Lua collects the userdata that Data created, at the latest when the state closes.
    // The flag is cleared before the destructor because others may share the StateLife through
    // Life and outlive the StateData.
    auto* data = static_cast<StateData*>(lua_touserdata(L, 1));
    data->life->alive = false;
    data->~StateData();
    return 0;
}

// --- the trampoline ----------------------------------------------------------------------------------

// Runs a bound function; a C++ exception leaves its message on the stack and returns -1, so the caller
// raises the Lua error from a frame that holds no C++ objects.
int Invoke(lua_State* L, Function fn) {
    try {
        return fn(L);
    } catch (const ArgError& e) {
        // ArgError knows only the argument's index, so the function's name is added here from
        // upvalue 2, where PushFunction and PushClosure put it. The script sees, for example, "bad
        // argument #2 to 'Engine.GameObject:SetActive' (boolean expected, got nil)".
        const char* name = lua_tostring(L, lua_upvalueindex(2));
        std::string msg = "bad argument #" + std::to_string(e.index) + " to '" + (name ? name : "?") + "' (" +
                          e.what() + ")";
        lua_pushlstring(L, msg.data(), msg.size());
        return -1;
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        return -1;
    }
}

// The one C function behind every closure made by PushFunction and PushClosure: upvalue 1 is the
// real function, upvalue 2 its name for messages. The inner block ends the BoundCallScope before
// lua_error, which may leave by longjmp and would then skip its destructor.
int Trampoline(lua_State* L) {
    auto fn = reinterpret_cast<Function>(lua_touserdata(L, lua_upvalueindex(1)));
#ifndef NDEBUG
    int base = lua_gettop(L);
#endif
    int n;
    {
        BoundCallScope running;
        n = Invoke(L, fn);
    }
    if (n < 0) return lua_error(L);
#ifndef NDEBUG
    // Its arguments stay in place and its results lie right above them.
    CheckStackTop(L, base + n, lua_tostring(L, lua_upvalueindex(2)));
#endif
    return n;
}

// --- metatables ----------------------------------------------------------------------------------

const ClassInfo* ClassOfUpvalue(lua_State* L, int up) {
    return static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(up)));
}

// Lets a key of another type appear in a message by its type name. Calling lua_tostring on a
// number would also turn the stack value itself into a string.
const char* KeyText(lua_State* L, int idx) {
    return lua_type(L, idx) == LUA_TSTRING ? lua_tostring(L, idx) : luaL_typename(L, idx);
}

// self, key; upvalues: methods, getters. Unknown members read as nil.
int InstanceIndex(lua_State* L) {
    // Methods are looked up before getters, so a method hides a property of the same name. A
    // method is returned as a value for the script to call, while a getter is called at once with
    // self.
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    if (lua_isnil(L, -1)) return 1;
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// A write with no setter: read-only when upvalue 2 (the getters) knows the key, unknown otherwise; upvalue
// 3 is the class.
int RefuseWrite(lua_State* L) {
    // The getters serve here only to choose the message: a key that can be read but has no setter
    // is reported as read-only, any other key as unknown.
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    bool readOnly = !lua_isnil(L, -1);
    const ClassInfo* cls = ClassOfUpvalue(L, 3);
    if (readOnly)
        lua_pushfstring(L, "property %s.%s is read-only", cls->path.c_str(), KeyText(L, 2));
    else
        lua_pushfstring(L, "%s has no member %s", cls->path.c_str(), KeyText(L, 2));
    return lua_error(L);
}

// self or class table, key, value; upvalues: setters, getters, class. Read-only and unknown names raise.
int GuardedNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    return RefuseWrite(L);
}

// Static side: class table, key; upvalue: static getters (called with no arguments).
int StaticIndex(lua_State* L) {
    // Lua comes here only for keys absent from the class table itself, so static methods and
    // nested tables, stored there directly, are found first.
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_isnil(L, -1)) return 1;
    lua_call(L, 0, 1);
    return 1;
}

// Static setters take the value only.
int StaticNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1)) {
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
        return 0;
    }
    return RefuseWrite(L);
}

// Lua frees only the raw memory of a userdata, so the destructor must be run by hand to release
// the owner and alive pointers that the box holds.
int BoxGc(lua_State* L) {
    auto* box = static_cast<Box*>(lua_touserdata(L, 1));
    box->~Box();
    return 0;
}

// Compares the objects behind the boxes, not the boxes: PushPlain makes a new userdata at each
// push, so two pushes of one plain object are equal by == though not by rawequal.
int BoxEq(lua_State* L) {
    Box* a = ToBox(L, 1);
    Box* b = ToBox(L, 2);
    lua_pushboolean(L, a && b && a->Get() == b->Get());
    return 1;
}

int BoxToString(lua_State* L) {
    Box* box = ToBox(L, 1);
    if (!box) return 0;
    // Dead is asked before the object is touched, since name() on a destroyed object would read
    // freed memory. A destroyed object prints as "null", a live one as its name and class path,
    // and a plain object as the path alone.
    if (box->IsEngine()) {
        if (box->Dead()) {
            lua_pushliteral(L, "null");
            return 1;
        }
        auto* object = static_cast<Engine::Object*>(box->ptr);
        lua_pushfstring(L, "%s (%s)", object->name().c_str(), box->cls->path.c_str());
        return 1;
    }
    lua_pushstring(L, box->cls->path.c_str());
    return 1;
}

int NewRef(lua_State* L) {
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Pushes the table at a dotted path below the globals, creating missing tables.
void PushPathTable(lua_State* L, const std::string& path) {
    // Starts from the globals and leaves only the last table on the stack, as each step removes
    // the parent. For "Engine.UI", the first pass takes "Engine" and moves start to 7, and the
    // second takes "UI", finds no further dot and stops. A value at a part that is not a table is
    // replaced by a new table.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        RawGetField(L, -1, part.c_str());
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            RawSetField(L, -3, part.c_str());
        }
        lua_remove(L, -2);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
}

// Copies the entries as they are now: members added to the source later do not appear in the
// target. Entries of the same name in the target are overwritten.
void CopyTable(lua_State* L, int fromRef, int toRef) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, fromRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, toRef);
    lua_pushnil(L);
    while (lua_next(L, -3)) {
        // lua_next needs its key left on the stack for the next step, so the key is duplicated
        // below the value and lua_rawset consumes only the copy. The raw write also keeps a class
        // table's __newindex from refusing the entry.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
    lua_pop(L, 2);
}

// Engine objects come with an alive cell and no owner, so a box does not keep them alive; plain
// objects come with an owner, possibly empty, and no cell. The metatable is set last, so BoxGc can
// only meet a box that has been constructed.
void PushNewBox(lua_State* L, const ClassInfo* cls, void* ptr, std::shared_ptr<void> owner,
                std::shared_ptr<Engine::Object*> alive) {
    void* memory = lua_newuserdata(L, sizeof(Box));
    auto* box = new (memory) Box;
    box->cls = cls;
    box->ptr = ptr;
    box->owner = std::move(owner);
    box->alive = std::move(alive);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatableRef);
    lua_setmetatable(L, -2);
}

// Matches the exact type only and returns null for an unbound one; falling back to a base is left
// to the caller.
const ClassInfo* FindClass(StateData& data, const std::type_info& type) {
    auto it = data.byType.find(std::type_index(type));
    return it == data.byType.end() ? nullptr : it->second;
}

const ClassInfo* FindPath(StateData& data, const char* path) {
    auto it = data.byPath.find(path);
    return it == data.byPath.end() ? nullptr : it->second;
}

// Counts the class itself, so a class without a base has depth 1 and its direct child 2; null
// gives 0.
int Depth(const ClassInfo* c) {
    int depth = 0;
    for (; c; c = c->base) ++depth;
    return depth;
}

// For a component of a class scripts have no class for (a widget of a later layer derived from Button):
// the most derived bound class whose name it answers to, so scripts reach its base's members.
const ClassInfo* NearestNamedClass(StateData& data, const Engine::Component& component) {
    // Only a strictly deeper class replaces the current best, so of two matches at the same depth
    // the one registered first wins. The result is null when no name matches.
    const ClassInfo* best = nullptr;
    for (const auto& cls : data.classes)
        if (cls->engineObject && component.IsA(cls->name) && (!best || Depth(cls.get()) > Depth(best)))
            best = cls.get();
    return best;
}

}  // namespace

// --- state data ------------------------------------------------------------------------------------------

StateData& Data(lua_State* L) {
    // Creates the state's data on first use and finds it through the registry afterwards. The
    // registry entry keeps the userdata from being collected while the state is open, so the
    // reference returned stays valid until then.
    lua_getfield(L, LUA_REGISTRYINDEX, kDataKey);
    auto* data = static_cast<StateData*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (data) return *data;
    void* memory = lua_newuserdata(L, sizeof(StateData));
    data = new (memory) StateData;
    lua_pushthread(L);
    data->life->L = lua_tothread(L, -1);
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, DataGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kDataKey);
    return *data;
}

const std::shared_ptr<StateLife>& Life(lua_State* L) {
    return Data(L).life;
}

// Clears the flag ahead of the state's closing, so that holders of the StateLife stop using the
// state; the StateData itself stays usable until DataGc.
void MarkDisposed(lua_State* L) {
    Data(L).life->alive = false;
}

// --- functions -------------------------------------------------------------------------------------------

void PushFunction(lua_State* L, Function fn, const char* name) {
    // The name is copied into a Lua string, so a caller may pass a temporary such as the c_str()
    // of a joined path.
    lua_pushlightuserdata(L, reinterpret_cast<void*>(fn));
    lua_pushstring(L, name);
    lua_pushcclosure(L, Trampoline, 2);
}

void PushClosure(lua_State* L, Function fn, const char* name, int upvalues) {
    // Expects the function's own upvalues on top of the stack and slides the pointer and the name
    // beneath them. With one upvalue t, the stack goes from [t] to [fn, t], then [fn, name, t], so
    // the function finds its own upvalues from index 3 on.
    lua_pushlightuserdata(L, reinterpret_cast<void*>(fn));
    lua_insert(L, -upvalues - 1);
    lua_pushstring(L, name);
    lua_insert(L, -upvalues - 1);
    lua_pushcclosure(L, Trampoline, 2 + upvalues);
}

// --- classes ---------------------------------------------------------------------------------------------

ClassBuilder::ClassBuilder(lua_State* L, const char* path, const char* basePath) : _L(L) {
    LUA_STACK_CHECK(L, 0);
    // A path already registered only selects its class, and basePath is then ignored. Otherwise
    // the ClassInfo is owned by data.classes through a unique_ptr, so its address stays fixed when
    // the vector grows, as the light userdata in the metatables require.
    StateData& data = Data(L);
    if (auto it = data.byPath.find(path); it != data.byPath.end()) {
        _info = it->second;  // reopened: members are added to the existing class
        return;
    }
    auto info = std::make_unique<ClassInfo>();
    _info = info.get();
    data.byPath[path] = _info;
    data.classes.push_back(std::move(info));
    _info->path = path;
    auto dot = _info->path.rfind('.');
    _info->name = dot == std::string::npos ? _info->path : _info->path.substr(dot + 1);
    if (basePath) {
        // The base is looked up by path now, so it must already be registered. Its engineObject
        // flag is taken over until BindType sets one.
        _info->base = FindPath(data, basePath);
        if (!_info->base) throw std::logic_error(std::string("base class not registered: ") + basePath);
        _info->engineObject = _info->base->engineObject;
    }

    for (int* ref : {&_info->methodsRef, &_info->gettersRef, &_info->settersRef, &_info->staticGettersRef,
                     &_info->staticSettersRef}) {
        lua_newtable(L);
        *ref = NewRef(L);
    }
    // Inherited members are copied flat, so a lookup needs one table and no walk up the bases. It
    // follows that members added to the base after this point do not reach this class.
    if (_info->base) {
        CopyTable(L, _info->base->methodsRef, _info->methodsRef);
        CopyTable(L, _info->base->gettersRef, _info->gettersRef);
        CopyTable(L, _info->base->settersRef, _info->settersRef);
    }

    // Instance metatable; [1] marks it as a bound object's and names the class.
    lua_newtable(L);
    lua_pushlightuserdata(L, _info);
    lua_rawseti(L, -2, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, _info->methodsRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, _info->gettersRef);
    lua_pushcclosure(L, InstanceIndex, 2);
    lua_setfield(L, -2, "__index");
    lua_rawgeti(L, LUA_REGISTRYINDEX, _info->settersRef);
    // The getters are passed to the write handler as well, because RefuseWrite needs them to tell
    // a read-only property from an unknown name. The order of the upvalues must match the indexes
    // it reads.
    lua_rawgeti(L, LUA_REGISTRYINDEX, _info->gettersRef);
    lua_pushlightuserdata(L, _info);
    lua_pushcclosure(L, GuardedNewIndex, 3);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, BoxGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, BoxEq);
    lua_setfield(L, -2, "__eq");
    lua_pushcfunction(L, BoxToString);
    lua_setfield(L, -2, "__tostring");
    lua_pushstring(L, path);
    lua_setfield(L, -2, "__name");
    _info->metatableRef = NewRef(L);

    // Class table at its path, with static properties behind its metatable.
    PushPathTable(L, path);
    lua_newtable(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, _info->staticGettersRef);
    lua_pushcclosure(L, StaticIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_rawgeti(L, LUA_REGISTRYINDEX, _info->staticSettersRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, _info->staticGettersRef);
    lua_pushlightuserdata(L, _info);
    lua_pushcclosure(L, StaticNewIndex, 3);
    lua_setfield(L, -2, "__newindex");
    lua_pushstring(L, path);
    lua_setfield(L, -2, "__name");
    lua_setmetatable(L, -2);
    _info->classRef = NewRef(L);
    if (_info->base) {
        // Statics are inherited too (Engine.GameObject.Destroy), except the base's constructor.
        CopyTable(L, _info->base->classRef, _info->classRef);
        lua_rawgeti(L, LUA_REGISTRYINDEX, _info->classRef);
        lua_pushnil(L);
        RawSetField(L, -2, "New");
        lua_pop(L, 1);
        CopyTable(L, _info->base->staticGettersRef, _info->staticGettersRef);
        CopyTable(L, _info->base->staticSettersRef, _info->staticSettersRef);
    }
}

// Ties the C++ type to this class, which is how pushes and argument checks find it from a
// type_info. Binding the same type again moves it to the later class.
void ClassBuilder::BindType(const std::type_info& type, bool engineObject) {
    Data(_L).byType[std::type_index(type)] = _info;
    _info->engineObject = engineObject;
}

namespace {
// A null fn writes nil and so removes the entry. In a derived class, Property with a getter and a
// null setter thus drops the setter copied from the base and makes the property read-only there.
void SetMember(lua_State* L, int tableRef, const std::string& qualified, const char* name, Function fn) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
    if (fn)
        PushFunction(L, fn, qualified.c_str());
    else
        lua_pushnil(L);
    RawSetField(L, -2, name);
    lua_pop(L, 1);
}
}  // namespace

// The colon in the qualified name marks an instance method in error messages; static functions and
// properties use a dot. Lookup goes by the plain name.
ClassBuilder& ClassBuilder::Method(const char* name, Function fn) {
    LUA_STACK_CHECK(_L, 0);
    SetMember(_L, _info->methodsRef, _info->path + ":" + name, name, fn);
    return *this;
}

ClassBuilder& ClassBuilder::Property(const char* name, Function get, Function set) {
    LUA_STACK_CHECK(_L, 0);
    std::string qualified = _info->path + "." + name;
    SetMember(_L, _info->gettersRef, qualified, name, get);
    SetMember(_L, _info->settersRef, qualified, name, set);
    return *this;
}

// Stored in the class table itself, not behind its metatable, so a call finds it without going
// through StaticIndex.
ClassBuilder& ClassBuilder::Static(const char* name, Function fn) {
    LUA_STACK_CHECK(_L, 0);
    SetMember(_L, _info->classRef, _info->path + "." + name, name, fn);
    return *this;
}

ClassBuilder& ClassBuilder::StaticProperty(const char* name, Function get, Function set) {
    LUA_STACK_CHECK(_L, 0);
    std::string qualified = _info->path + "." + name;
    SetMember(_L, _info->staticGettersRef, qualified, name, get);
    SetMember(_L, _info->staticSettersRef, qualified, name, set);
    return *this;
}

namespace {
// Checks that the argument is a function and returns that same function, so wrapping a callback in
// a delegate type changes nothing about it.
int DelegateConstructor(lua_State* L) {
    Args(L).Function(1);
    lua_pushvalue(L, 1);
    return 1;
}
}  // namespace

ClassBuilder& ClassBuilder::DelegateType(const char* name) {
    return Static(name, DelegateConstructor);
}

// Replaces the text conversion for this class alone. Metatables are not copied to derived classes,
// which start with BoxToString even when their base has its own.
ClassBuilder& ClassBuilder::ToString(Function fn) {
    LUA_STACK_CHECK(_L, 0);
    lua_rawgeti(_L, LUA_REGISTRYINDEX, _info->metatableRef);
    PushFunction(_L, fn, (_info->path + ".__tostring").c_str());
    lua_setfield(_L, -2, "__tostring");
    lua_pop(_L, 1);
    return *this;
}

// --- enumerations ----------------------------------------------------------------------------------------

namespace {
int EnumNewIndex(lua_State* L) {
    lua_pushfstring(L, "enumeration value %s is read-only", KeyText(L, 2));
    return lua_error(L);
}
// Accepts any 32-bit integer, listed or not, as a combination of flags may have no name of its
// own. RegisterEnum chooses IntToListedEnum when onlyListed is set.
int IntToEnum(lua_State* L) {
    Args a(L);
    lua_pushinteger(L, a.Int(1));
    return 1;
}
// The values table is the closure's own upvalue.
int IntToListedEnum(lua_State* L) {
    Args a(L);
    const int n = a.Int(1);
    bool listed = false;
    // The table also holds the IntToEnum function, added after the values, so the type test skips
    // it. With values 0 and 2, an argument of 1 matches neither and raises the error. The loop
    // runs to the end so that lua_next leaves nothing on the stack.
    lua_pushnil(L);
    while (lua_next(L, lua_upvalueindex(3))) {
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tointeger(L, -1) == n) listed = true;
        lua_pop(L, 1);
    }
    if (!listed) throw ArgError(1, "no value " + std::to_string(n) + " in the enumeration");
    lua_pushinteger(L, n);
    return 1;
}
}  // namespace

void RegisterEnum(lua_State* L, const char* path, std::initializer_list<std::pair<const char*, int>> values,
                  bool onlyListed) {
    LUA_STACK_CHECK(L, 0);
    // The table at the path receives no values of its own. Reads therefore fall through to __index
    // and assignments to __newindex, which would not be called for a key present in the table.
    PushPathTable(L, path);
    lua_newtable(L);  // metatable
    lua_newtable(L);  // the values, reached through __index so that every write is refused
    for (auto& [name, value] : values) {
        lua_pushinteger(L, value);
        RawSetField(L, -2, name);
    }
    if (onlyListed) {
        lua_pushvalue(L, -1);
        PushClosure(L, IntToListedEnum, (std::string(path) + ".IntToEnum").c_str(), 1);
    } else {
        PushFunction(L, IntToEnum, (std::string(path) + ".IntToEnum").c_str());
    }
    RawSetField(L, -2, "IntToEnum");
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, EnumNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

// --- values ----------------------------------------------------------------------------------------------

void Push(lua_State* L, int64_t v) {
    // A double holds every integer up to 2^53 exactly, but not every one beyond. 9007199254740993,
    // which is 2^53 + 1, would come out as 9007199254740992, so larger values travel as decimal
    // text, which Args::Int64 reads back.
    constexpr int64_t kExact = int64_t(1) << 53;
    if (v >= -kExact && v <= kExact)
        lua_pushnumber(L, static_cast<double>(v));
    else
        Push(L, std::to_string(v));
}

// Recognises a box by the light userdata at [1] of its metatable, so userdata from other libraries
// gives null instead of being read as a Box. The pops come before index is used again, which keeps
// negative indexes valid.
Box* ToBox(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    lua_rawgeti(L, -1, 1);
    bool isBox = lua_type(L, -1) == LUA_TLIGHTUSERDATA;
    lua_pop(L, 2);
    return isBox ? static_cast<Box*>(lua_touserdata(L, index)) : nullptr;
}

void PushObject(lua_State* L, Engine::Object* object, const std::type_info* fallback) {
    // An object without an alive cell, or whose cell says it is gone, becomes nil like a null
    // pointer, so no box is ever created for an object already destroyed.
    if (!object || !object->aliveCell() || !*object->aliveCell()) {
        lua_pushnil(L);
        return;
    }
    StateData& data = Data(L);
    // The class is chosen from the most precise to the most general: the object's real type, for a
    // component the deepest bound class it answers to, the caller's fallback type, then
    // Engine.Component or Engine.Object. Only when even the last is missing does the push throw.
    const ClassInfo* cls = FindClass(data, typeid(*object));
    if (!cls)
        if (auto* component = dynamic_cast<Engine::Component*>(object))
            cls = NearestNamedClass(data, *component);
    if (!cls && fallback) cls = FindClass(data, *fallback);
    if (!cls && dynamic_cast<Engine::Component*>(object)) cls = FindPath(data, "Engine.Component");
    if (!cls) cls = FindPath(data, "Engine.Object");
    if (!cls) throw std::logic_error("no class bound for engine objects");

    // One userdata per live object, so identical objects are also rawequal.
    lua_getfield(L, LUA_REGISTRYINDEX, kObjectCacheKey);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        // Weak values keep the cache from holding the boxes: once scripts drop a box it can be
        // collected, and the next push creates another.
        lua_newtable(L);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kObjectCacheKey);
    }
    auto id = static_cast<lua_Number>(object->GetInstanceID());
    lua_pushnumber(L, id);
    lua_rawget(L, -2);
    // A cached box is reused only if it belongs to this very object, shown by the shared alive
    // cell, and still has the class chosen above. A class bound since the last push therefore gets
    // a new box, which replaces the old entry.
    if (Box* box = ToBox(L, -1); box && box->alive == object->aliveCell() && box->cls == cls) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    PushNewBox(L, cls, object, nullptr, object->aliveCell());
    lua_pushnumber(L, id);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

// A null object becomes nil, but an unbound type throws, as there is no general class to fall back
// on. With an empty owner the box only borrows the object, and the caller must keep it alive.
void PushPlain(lua_State* L, void* object, std::shared_ptr<void> owner, const std::type_info& type) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    const ClassInfo* cls = FindClass(Data(L), type);
    if (!cls) throw std::logic_error(std::string("no class bound for ") + type.name());
    PushNewBox(L, cls, object, std::move(owner), nullptr);
}

// Names a value for error messages: a box by its class path, with "destroyed " in front if its
// object is gone. An index above the top is "no value", which tells a missing argument from an
// explicit nil.
std::string KindName(lua_State* L, int index) {
    if (Box* box = ToBox(L, index)) return (box->Dead() ? "destroyed " : "") + box->cls->path;
    if (index > lua_gettop(L)) return "no value";
    return luaL_typename(L, index);
}

// Accepts a box of the bound class or of one derived from it. The stored pointer is returned
// without adjustment, so a class bound as a base must lie at the same address as the derived
// object.
void* ToPlain(lua_State* L, int index, const std::type_info& type) {
    Box* box = ToBox(L, index);
    if (!box || box->IsEngine()) return nullptr;
    const ClassInfo* cls = FindClass(Data(L), type);
    return cls && box->cls->IsA(cls) ? box->ptr : nullptr;
}

std::shared_ptr<void> ToSharedPlain(lua_State* L, int index, const std::type_info& type) {
    void* object = ToPlain(L, index, type);
    if (!object) return nullptr;
    const std::shared_ptr<void>& owner = ToBox(L, index)->owner;
    // The aliasing constructor shares the owner's reference count while pointing at the object, so
    // the result keeps it alive even after the box is collected. A borrowed object, with no owner,
    // gives null.
    return owner ? std::shared_ptr<void>(owner, object) : nullptr;
}

Engine::Object* ToEngineObject(lua_State* L, int index) {
    Box* box = ToBox(L, index);
    if (!box || !box->IsEngine()) return nullptr;
    // The cast back from void* is valid because PushObject stores the pointer as an
    // Engine::Object*, not as a pointer to the derived class.
    return static_cast<Engine::Object*>(box->Get());
}

bool IsDestroyedObject(lua_State* L, int index) {
    Box* box = ToBox(L, index);
    return box && box->Dead();
}

// --- arguments -------------------------------------------------------------------------------------------

void Args::Fail(int i, const char* expected) const {
    throw ArgError(i, std::string(expected) + " expected, got " + KindName(_L, i));
}

// Numbers are accepted as text too. lua_tolstring then converts the stack value itself, so the
// argument is a string from here on. The length is passed on so that embedded zero bytes survive.
std::string Args::String(int i) const {
    int t = Type(i);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) Fail(i, "string");
    size_t len = 0;
    const char* s = lua_tolstring(_L, i, &len);
    return std::string(s, len);
}

std::optional<std::string> Args::OptString(int i) const {
    if (IsNone(i)) return std::nullopt;
    return String(i);
}

// Text that reads as a number is accepted, as Lua's own arithmetic does; booleans and nil are
// refused.
double Args::Number(int i) const {
    if (Type(i) != LUA_TNUMBER && !(Type(i) == LUA_TSTRING && lua_isnumber(_L, i))) Fail(i, "number");
    return lua_tonumber(_L, i);
}

int Args::Int(int i) const {
    double d = Number(i);
    // The range is checked before the cast because converting a double that does not fit is
    // undefined in C++. Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0) Fail(i, "32-bit integer");
    return static_cast<int>(d);
}

int64_t Args::Int64(int i) const {
    if (Type(i) == LUA_TNUMBER) {
        double d = lua_tonumber(_L, i);
        // The bound is 2^63, the first double too large for int64_t.
        if (!std::isfinite(d) || std::fabs(d) >= 9223372036854775808.0) Fail(i, "64-bit integer");
        return static_cast<int64_t>(d);
    }
    if (Type(i) == LUA_TSTRING) {
        std::string s = String(i);
        // Text must be a decimal integer to its end: "12x" stops after two characters and is
        // refused. Text that is no number or is out of range makes stoll throw, which ends in the
        // same Fail below.
        try {
            size_t used = 0;
            long long v = std::stoll(s, &used, 10);
            if (used == s.size()) return v;
        } catch (const std::exception&) {
        }
    }
    Fail(i, "64-bit integer");
}

bool Args::Bool(int i) const {
    if (Type(i) != LUA_TBOOLEAN) Fail(i, "boolean");
    return lua_toboolean(_L, i) != 0;
}

void Args::Function(int i) const {
    if (Type(i) != LUA_TFUNCTION) Fail(i, "function");
}

namespace {
// A component that is missing or not a number takes the fallback, so a partly filled table is
// accepted.
float Field(lua_State* L, int index, const char* key, float fallback) {
    RawGetField(L, index, key);
    float v = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : fallback;
    lua_pop(L, 1);
    return v;
}
}  // namespace

Engine::Vector2 Args::Vector2(int i) const {
    if (Type(i) != LUA_TTABLE) Fail(i, "Vector2");
    return {Field(_L, i, "x", 0), Field(_L, i, "y", 0)};
}

Engine::Vector3 Args::Vector3(int i) const {
    if (Type(i) != LUA_TTABLE) Fail(i, "Vector3");
    return {Field(_L, i, "x", 0), Field(_L, i, "y", 0), Field(_L, i, "z", 0)};
}

Engine::Vector4 Args::Vector4(int i) const {
    if (Type(i) != LUA_TTABLE) Fail(i, "Vector4");
    return {Field(_L, i, "x", 0), Field(_L, i, "y", 0), Field(_L, i, "z", 0), Field(_L, i, "w", 0)};
}

Engine::Quaternion Args::Quaternion(int i) const {
    if (Type(i) != LUA_TTABLE) Fail(i, "Quaternion");
    // The fallback of 1 for w makes an empty table the identity rotation.
    return {Field(_L, i, "x", 0), Field(_L, i, "y", 0), Field(_L, i, "z", 0), Field(_L, i, "w", 1)};
}

Engine::Color Args::Color(int i) const {
    if (Type(i) != LUA_TTABLE) Fail(i, "Color");
    // Missing channels count as 1, so {r = 0} reads as (0, 1, 1, 1), and a colour without alpha is
    // opaque.
    return {Field(_L, i, "r", 1), Field(_L, i, "g", 1), Field(_L, i, "b", 1), Field(_L, i, "a", 1)};
}

Engine::Object* Args::AnyObject(int i, bool optional) const {
    if (IsNone(i)) {
        if (optional) return nullptr;
        Fail(i, "object");
    }
    Engine::Object* object = ToEngineObject(_L, i);
    if (!object) Fail(i, "engine object");
    return object;
}

// --- overloads -------------------------------------------------------------------------------------------

namespace {
// Compares exact Lua types, stricter than Args: the string "5" does not match 'n', so string and
// number overloads stay apart. 'o' takes any userdata without looking at its class, and an unknown
// letter matches nothing.
bool KindMatches(lua_State* L, int i, char kind) {
    int t = lua_type(L, i);
    switch (kind) {
        case 's':
            return t == LUA_TSTRING;
        case 'S':
            return t == LUA_TSTRING || t == LUA_TNIL;
        case 'n':
            return t == LUA_TNUMBER;
        case 'b':
            return t == LUA_TBOOLEAN;
        case 'f':
            return t == LUA_TFUNCTION;
        case 'F':
            return t == LUA_TFUNCTION || t == LUA_TNIL;
        case 't':
            return t == LUA_TTABLE;
        case 'o':
            return t == LUA_TUSERDATA;
        case '*':
            return true;
    }
    return false;
}
}  // namespace

// Runs the first overload whose kinds match, so a narrower one must be listed before one that uses
// '*'. Arguments are counted from the stack: ("a", 5) fits "sn", ("a") does not, and a trailing
// nil that was passed counts as an argument.
int Overloaded(lua_State* L, std::initializer_list<Overload> overloads) {
    int count = lua_gettop(L);
    for (const Overload& o : overloads) {
        if (static_cast<int>(std::strlen(o.kinds)) != count) continue;
        bool match = true;
        for (int i = 0; i < count && match; ++i) match = KindMatches(L, i + 1, o.kinds[i]);
        if (match) return o.fn(L);
    }
    std::string got;
    for (int i = 1; i <= count; ++i) got += (i > 1 ? ", " : "") + KindName(L, i);
    throw std::runtime_error("no overload takes (" + got + ")");
}

}  // namespace Lua
