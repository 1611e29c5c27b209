// Cost of the counted coroutine.resume and coroutine.wrap against LuaJIT's own, as ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lua/binding/LuaState.h"

namespace {

// A resume and a yield each way, 100000 times, through resume or through a wrapped function.
const char* const kLoops[] = {
    "local co = coroutine.create(function() while true do coroutine.yield(1) end end) "
    "local resume = coroutine.resume for i = 1, 100000 do resume(co) end",
    "local f = coroutine.wrap(function() while true do coroutine.yield(1) end end) "
    "for i = 1, 100000 do f() end",
};

double Seconds(lua_State* L, const char* code) {
    auto start = std::chrono::steady_clock::now();
    if (luaL_dostring(L, code) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::abort();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    lua_State* own = luaL_newstate();
    luaL_openlibs(own);
    Lua::LuaState counted;
    counted.Start();
    const char* names[] = {"coroutine.resume", "coroutine.wrap"};
    for (int k = 0; k < 2; ++k) {
        // Alternating rounds, best of each: a load that comes and goes does not fall on one side only.
        double best[2] = {1e9, 1e9};
        for (int round = 0; round < 15; ++round) {
            best[0] = std::min(best[0], Seconds(own, kLoops[k]));
            best[1] = std::min(best[1], Seconds(counted.L(), kLoops[k]));
        }
        std::printf("%-17s LuaJIT's own %6.1f ns, counted %6.1f ns per resume: %.2fx\n", names[k],
                    best[0] * 1e4, best[1] * 1e4, best[1] / best[0]);
    }
    lua_close(own);
    return 0;
}
