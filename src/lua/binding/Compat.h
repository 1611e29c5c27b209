// The few Lua 5.2-style helpers the binding layer uses, written over LuaJIT's 5.1 C API in one place.
#pragma once

#include <lua.hpp>

namespace Lua {

// LuaJIT's type tag for FFI cdata (not in lua.h).
inline constexpr int LUA_TCDATA_TAG = 10;

inline int AbsIndex(lua_State* L, int idx) {
    return (idx > 0 || idx <= LUA_REGISTRYINDEX) ? idx : lua_gettop(L) + idx + 1;
}

// Object length without metamethods (5.1's lua_objlen is 5.2's lua_rawlen).
inline size_t RawLen(lua_State* L, int idx) {
    return lua_objlen(L, idx);
}

// t[k] = v with t at `idx` and v on top, popping v, without metamethods.
inline void RawSetField(lua_State* L, int idx, const char* key) {
    idx = AbsIndex(L, idx);
    lua_pushstring(L, key);
    lua_insert(L, -2);
    lua_rawset(L, idx);
}

// Pushes t[k] without metamethods.
inline void RawGetField(lua_State* L, int idx, const char* key) {
    idx = AbsIndex(L, idx);
    lua_pushstring(L, key);
    lua_rawget(L, idx);
}

// The registry table the package system records loaded modules in.
inline void PushLoadedTable(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
}

}  // namespace Lua
