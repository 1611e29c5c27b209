// Cost of LuaCaller::CallGameUpdate against a raw lua_pcall of the same empty Lua function, as a ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "lua/EditorScripts.h"
#include "lua/LuaCaller.h"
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

// Keeps each run's time per iteration so the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.times.count("RawPcall") && reporter.times.count("CallGameUpdate")) {
        double ratio = reporter.times["CallGameUpdate"] / reporter.times["RawPcall"];
        std::printf("CallGameUpdate / raw lua_pcall: %.3f (goal <= 1.2)\n", ratio);
    }
    g_state.reset();
    return 0;
}
