// Cost of LuaCaller::CallGameUpdate against a raw lua_pcall of the same empty Lua function, as a ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "lua/EditorScripts.h"
#include "lua/LuaCaller.h"
#include "lua/api/Api.h"
#include "lua/binding/Registrars.h"

namespace {

std::shared_ptr<Lua::LuaState> g_state;

// One state for both runs, its "Init.lua" defining an empty Update, bound through LuaCaller.
void Setup() {
    if (g_state) return;
    auto folder = std::filesystem::temp_directory_path() / "vantra-bench-lua";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Init.lua") << "function Update() end\n";
    Lua::EnableEditorScripts(folder.string());
    g_state = std::make_shared<Lua::LuaState>();
    g_state->Start();
    Lua::Bindings::SetScriptApi(Lua::Api::LowerLayerApi());
    Lua::Bindings::BindAll(g_state->L());
    LuaCaller::Instance().Init(g_state);
}

void RawPcall(benchmark::State& st) {
    Setup();
    lua_State* L = g_state->L();
    lua_getglobal(L, "Update");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : st) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 0, 0) != 0) std::abort();
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
BENCHMARK(RawPcall);

void CallGameUpdate(benchmark::State& st) {
    Setup();
    LuaCaller& caller = LuaCaller::Instance();
    for (auto _ : st) caller.CallGameUpdate();
}
BENCHMARK(CallGameUpdate);

// The machine may be shared: time the two in alternating rounds and compare their best rounds, so a load
// that comes and goes does not fall on one side only.
double BestRoundRatio() {
    Setup();
    lua_State* L = g_state->L();
    lua_getglobal(L, "Update");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    LuaCaller& caller = LuaCaller::Instance();
    constexpr int kCalls = 200000;
    double bestRaw = 1e9, bestCaller = 1e9;
    for (int round = 0; round < 30; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            if (lua_pcall(L, 0, 0, 0) != 0) std::abort();
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i) caller.CallGameUpdate();
        auto t2 = std::chrono::steady_clock::now();
        bestRaw = std::min(bestRaw, std::chrono::duration<double, std::nano>(t1 - t0).count() / kCalls);
        bestCaller = std::min(bestCaller, std::chrono::duration<double, std::nano>(t2 - t1).count() / kCalls);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    std::printf("best round: raw lua_pcall %.1f ns, CallGameUpdate %.1f ns\n", bestRaw, bestCaller);
    return bestCaller / bestRaw;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("CallGameUpdate / raw lua_pcall: %.3f (goal <= 1.2)\n", BestRoundRatio());
    g_state.reset();
    return 0;
}
