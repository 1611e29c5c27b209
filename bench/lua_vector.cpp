// Cost of Engine.Vector3's `a + b` in a script loop against the same loop on plain tables with a hand-written
// __add, as a ratio (goal <= 2), with the garbage each operation leaves.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lua/binding/LuaState.h"

namespace {

// Each loop defines run(n), which adds n times and returns a component so the work is used; kMeasured,
// appended to it, makes the chunk return run and garbage(n), the kilobytes allocated by n additions with
// the collector stopped.
const char* const kVector3Loop = R"lua(
local V3 = Engine.Vector3
local function run(n)
    local a, b = V3.New(1, 2, 3), V3.New(0.5, 0.25, 0.125)
    for _ = 1, n do a = a + b end
    return a.x
end
)lua";

const char* const kPlainTableLoop = R"lua(
local mt = {}
mt.__add = function(a, b) return setmetatable({ x = a.x + b.x, y = a.y + b.y, z = a.z + b.z }, mt) end
local function run(n)
    local a = setmetatable({ x = 1, y = 2, z = 3 }, mt)
    local b = setmetatable({ x = 0.5, y = 0.25, z = 0.125 }, mt)
    for _ = 1, n do a = a + b end
    return a.x
end
)lua";

const char* const kMeasured = R"lua(
local function garbage(n)
    collectgarbage("collect")
    collectgarbage("stop")
    local before = collectgarbage("count")
    run(n)
    local used = collectgarbage("count") - before
    collectgarbage("restart")
    return used
end
return run, garbage
)lua";

struct Loop {
    int run = LUA_NOREF;
    int garbage = LUA_NOREF;
};

Loop Load(lua_State* L, const char* body, const char* name) {
    const std::string code = std::string(body) + kMeasured;
    if (luaL_loadbuffer(L, code.data(), code.size(), name) != 0 || lua_pcall(L, 0, 2, 0) != 0) {
        std::fprintf(stderr, "%s: %s\n", name, lua_tostring(L, -1));
        std::exit(1);
    }
    Loop loop;
    loop.garbage = luaL_ref(L, LUA_REGISTRYINDEX);
    loop.run = luaL_ref(L, LUA_REGISTRYINDEX);
    return loop;
}

double Call(lua_State* L, int ref, int n) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushinteger(L, n);
    if (lua_pcall(L, 1, 1, 0) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    double result = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return result;
}

// Nanoseconds per addition of one run of n.
double Time(lua_State* L, const Loop& loop, int n) {
    auto t0 = std::chrono::steady_clock::now();
    Call(L, loop.run, n);
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
}

}  // namespace

int main() {
    Lua::LuaState state;
    state.Start();
    lua_State* L = state.L();
    Loop vector3 = Load(L, kVector3Loop, "=vector3");
    Loop plain = Load(L, kPlainTableLoop, "=plain");

    constexpr int kAdds = 2000000;
    // Both loops give the same sum, so neither is cut short.
    if (Call(L, vector3.run, 1000) != Call(L, plain.run, 1000)) {
        std::fprintf(stderr, "the two loops disagree\n");
        return 1;
    }
    // The machine may be shared: alternate the two and compare their best rounds.
    double bestVector = 1e9, bestPlain = 1e9;
    for (int round = 0; round < 20; ++round) {
        bestVector = std::min(bestVector, Time(L, vector3, kAdds));
        bestPlain = std::min(bestPlain, Time(L, plain, kAdds));
    }
    double vectorBytes = Call(L, vector3.garbage, 100000) * 1024 / 100000;
    double plainBytes = Call(L, plain.garbage, 100000) * 1024 / 100000;
    std::printf(
        "best round: Vector3 a + b %.2f ns (%.1f bytes of garbage), plain-table __add %.2f ns (%.1f bytes)\n",
        bestVector, vectorBytes, bestPlain, plainBytes);
    std::printf("Vector3 a + b / plain-table __add: %.3f (goal <= 2)\n", bestVector / bestPlain);
    return 0;
}
