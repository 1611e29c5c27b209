// The view userdata: indexing, length, conversion to a 1-based table.
#include "lua/binding/ListView.h"

#include <cmath>
#include <cstring>

namespace Lua {
namespace {

// Shows a C++ list to scripts as a userdata that shares ownership of its `ListSource`. `PushView`
// builds it and attaches a metatable whose functions ask the source for count and items at each
// access, so changes to a live source show at once. Scripts index from 0; `ToTable` gives a
// separate Lua table indexed from 1, which `ViewArgToTable` also uses to normalise arguments.
const char* const kViewMeta = "vantra.ListView";

struct View {
    std::shared_ptr<const ListSource> source;
    bool isArray = false;
};

// Takes argument 1 for a view without a test, as it serves the metamethods; `ToTable` gets
// whatever the script passes and tests the type itself.
View& Self(lua_State* L) {
    return *static_cast<View*>(lua_touserdata(L, 1));
}

int ToTable(lua_State* L) {
    View* view = static_cast<View*>(luaL_testudata(L, 1, kViewMeta));
    if (!view) {
        lua_pushliteral(L, "ToTable expects a list view (call it as list:ToTable())");
        return lua_error(L);
    }
    size_t n = view->source->Count();
    lua_createtable(L, static_cast<int>(n), 0);
    for (size_t i = 0; i < n; ++i) {
        // Items 0 to 2 land in slots 1 to 3; an item pushed as nil leaves its slot empty.
        view->source->PushItem(L, i);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int Index(lua_State* L) {
    View& view = Self(L);
    size_t count = view.source->Count();
    if (lua_type(L, 2) == LUA_TNUMBER) {
        double d = lua_tonumber(L, 2);
        // With a count of 3, the indices 0, 1 and 2 pass, while -1, 3 and 1.5 are refused. NaN
        // fails the floor comparison too, so the cast below gets only whole numbers in range.
        if (d < 0 || d >= static_cast<double>(count) || d != std::floor(d)) {
            lua_pushfstring(L, "index %f out of range (Count %d)", d, static_cast<int>(count));
            return lua_error(L);
        }
        view.source->PushItem(L, static_cast<size_t>(d));
        return 1;
    }
    // The string "1" arrives here, not in the number branch, and reads as nil like any unknown
    // key.
    const char* key = lua_tostring(L, 2);
    if (key && (std::strcmp(key, "Count") == 0 || (view.isArray && std::strcmp(key, "Length") == 0))) {
        lua_pushinteger(L, static_cast<lua_Integer>(count));
        return 1;
    }
    if (key && std::strcmp(key, "ToTable") == 0) {
        lua_pushcfunction(L, ToTable);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

int NewIndex(lua_State* L) {
    lua_pushliteral(L, "list views are read-only");
    return lua_error(L);
}

int Len(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(Self(L).source->Count()));
    return 1;
}

int Gc(lua_State* L) {
    // Lua frees the memory block itself, but only the destructor gives up the share in the source.
    Self(L).~View();
    return 0;
}

int ToString(lua_State* L) {
    View& view = Self(L);
    lua_pushfstring(L, "%s(Count=%d)", view.isArray ? "Array" : "List",
                    static_cast<int>(view.source->Count()));
    return 1;
}

}  // namespace

void PushView(lua_State* L, std::shared_ptr<const ListSource> source, bool isArray) {
    void* memory = lua_newuserdata(L, sizeof(View));
    // Built before the metatable is set, so `__gc` never meets an unconstructed `View`.
    new (memory) View{std::move(source), isArray};
    // True only the first time in a state; either way the metatable is left on top of the stack.
    if (luaL_newmetatable(L, kViewMeta)) {
        const luaL_Reg methods[] = {{"__index", Index}, {"__newindex", NewIndex}, {"__len", Len},
                                    {"__gc", Gc},       {"__tostring", ToString}, {nullptr, nullptr}};
        luaL_setfuncs(L, methods, 0);
    }
    lua_setmetatable(L, -2);
}

void ViewArgToTable(lua_State* L, int index) {
    if (!luaL_testudata(L, index, kViewMeta)) return;
    lua_pushcfunction(L, ToTable);
    lua_pushvalue(L, index);
    lua_call(L, 1, 1);  // a view's ToTable cannot fail
    lua_replace(L, index);
}

}  // namespace Lua
