// coroutine.resume and coroutine.wrap around LuaJIT's own, with a per-state count of nested resumes.
//
// Why: LuaJIT checks only its Lua stack. Recursion through C functions uses the native stack as well, and
// every coroutine has a Lua stack of its own, so nested resumes are bounded by nothing but the native stack.
// Native stack used before LuaJIT's own error fires, measured (vantra run, RelWithDebInfo and ASan alike
// unless noted), the largest of each kind:
//   string.gsub whose replacement tail-calls gsub     13095 levels   115 MB  ("stack overflow")
//   the same without the tail call                     5983 levels    52 MB
//   table.sort comparators sorting again              10912 levels   2.4 MB
//   Engine.Debug.Log of a value whose __tostring logs it  7311 levels  3.7 MB (8.6 MB under ASan)
//   pcall chains (pcall(f) inside f)                    none: pcall is part of LuaJIT's VM
//   200 nested resumes: coroutine.resume / wrap 56 KB (63 KB under ASan), StartCoroutine 196 KB (520 KB)
// So one Lua stack can take 115 MB of native stack, and each coroutine as much again: kScriptStackBytes is
// 512 MiB (address space: only what a recursion touches takes memory), and a resume needs half of the
// thread's stack free, so whatever ran below it, the coroutine has the 256 MiB one Lua stack may need.
#include "lua/binding/ResumeDepth.h"

#include "engine/ThreadStack.h"
#include "lua/binding/StackCheck.h"

namespace Lua {
namespace {

char kDepthKey;  // registry key of the state's count of running resumes

static_assert(kMaxResumeDepth == 200, "the message below names the bound");
const char* const kTooDeep = "C stack overflow (coroutine resumes nested more than 200 deep)";
const char* const kNoRoom = "C stack overflow (too little native stack left to resume a coroutine)";

// Pushes the state's count (a userdata holding an int), made on first use.
int* PushDepth(lua_State* L) {
    lua_pushlightuserdata(L, &kDepthKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        *static_cast<int*>(lua_newuserdata(L, sizeof(int))) = 0;
        lua_pushlightuserdata(L, &kDepthKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    return static_cast<int*>(lua_touserdata(L, -1));
}

int* DepthOf(lua_State* L) {
    int* depth = PushDepth(L);
    lua_pop(L, 1);
    return depth;
}

const char* Refusal(int depth) {
    if (depth >= kMaxResumeDepth) return kTooDeep;
    Engine::StackRoom room = Engine::CurrentStackRoom();
    if (room.size != 0 && room.free < room.size / 2) return kNoRoom;
    return nullptr;
}

// Calls the function at upvalue 1 (LuaJIT's own resume, or the function its wrap made) with the stack's
// values, counted in the state's count at upvalue 2, and returns what it returns. Returns -1 with the error
// value on top when it raised one. No C++ object lives here: the callers raise Lua errors.
int CountedCall(lua_State* L) {
    auto* depth = static_cast<int*>(lua_touserdata(L, lua_upvalueindex(2)));
    int args = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    ++*depth;
    int status = lua_pcall(L, args, LUA_MULTRET, 0);
    --*depth;
    return status == 0 ? lua_gettop(L) : -1;
}

int Resume(lua_State* L) {
    // Checked here, so that the message names the function as the script called it.
    if (lua_type(L, 1) != LUA_TTHREAD) return luaL_argerror(L, 1, "coroutine expected");
    if (const char* refusal = Refusal(*static_cast<int*>(lua_touserdata(L, lua_upvalueindex(2))))) {
        lua_pushboolean(L, 0);
        lua_pushstring(L, refusal);
        return 2;
    }
    int results = CountedCall(L);
    return results < 0 ? lua_error(L) : results;
}

int WrapStep(lua_State* L) {
    if (const char* refusal = Refusal(*static_cast<int*>(lua_touserdata(L, lua_upvalueindex(2)))))
        return luaL_error(L, "%s", refusal);
    int results = CountedCall(L);
    if (results >= 0) return results;
    // Called from here, LuaJIT's function cannot see the script's position; as it does for its caller,
    // the position goes before a message.
    if (lua_type(L, -1) == LUA_TSTRING) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

// coroutine.wrap: LuaJIT's own (upvalue 1) makes the function, which is called through WrapStep.
int Wrap(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushcclosure(L, WrapStep, 2);
    return 1;
}

// Replaces table[name] (at -2) by `fn` with the old value and the count (at -1) as its upvalues.
void Replace(lua_State* L, const char* name, lua_CFunction fn) {
    lua_getfield(L, -2, name);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, fn, 2);
    lua_setfield(L, -3, name);
}

}  // namespace

void InstallResumeDepth(lua_State* L) {
    LUA_STACK_CHECK(L, 0);
    PushLoadedTable(L);
    lua_getfield(L, -1, "coroutine");
    if (lua_istable(L, -1)) {
        PushDepth(L);
        Replace(L, "resume", Resume);
        Replace(L, "wrap", Wrap);
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
}

const char* ResumeRefusal(lua_State* L) {
    return Refusal(*DepthOf(L));
}

ResumeScope::ResumeScope(lua_State* L) : _depth(DepthOf(L)), _refusal(Refusal(*_depth)) {
    if (!_refusal) ++*_depth;
}

ResumeScope::~ResumeScope() {
    if (!_refusal) --*_depth;
}

}  // namespace Lua
