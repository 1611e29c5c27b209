// print to the engine log, Engine.IsNull, and the value types (ValueTypes.cpp).
#include "lua/binding/BaseTypes.h"

#include <string>

#include "engine/Debug.h"
#include "lua/binding/Binding.h"
#include "lua/binding/StackCheck.h"
#include "lua/binding/ValueTypes.h"

namespace Lua {
namespace {

// Gives scripts a print that writes to the engine log and an Engine.IsNull test, and opens the
// value types in the same Engine table. OpenBaseTypes installs both functions as plain C
// functions, outside the Trampoline of bound ones.
int Print(lua_State* L) {
    int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    std::string line;
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        if (i > 1) line += '\t';
        if (s) line.append(s, len);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    Engine::Debug::Log(line);
    return 0;
}

// True for a missing argument, nil, or a box whose engine object was destroyed; such a box is
// still a userdata, so comparing it with nil gives false.
int IsNull(lua_State* L) {
    lua_pushboolean(L, lua_isnoneornil(L, 1) || IsDestroyedObject(L, 1));
    return 1;
}

}  // namespace

void OpenBaseTypes(lua_State* L) {
    LUA_STACK_CHECK(L, 0);
    lua_pushcfunction(L, Print);
    lua_setglobal(L, "print");

    // An Engine table that already exists is kept, so classes registered in it earlier survive.
    lua_getglobal(L, "Engine");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "Engine");
    }
    lua_pushcfunction(L, IsNull);
    lua_setfield(L, -2, "IsNull");
    OpenValueTypes(L, -1);
    lua_pop(L, 1);
}

}  // namespace Lua
