// Synchronous load of 1000 textures by name through the resource manager, then ReleaseUI, against the
// engine's bundle reader on the same bundle file (open, load each, drop); medians and bests of alternating
// rounds, ratios printed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Timing.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleWriter.h"
#include "engine/GameObject.h"
#include "engine/ResourceTable.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "resources/IResourcesManager.h"
#include "resources/kit/Catalog.h"
#include "support/PngFile.h"

namespace {

using Clock = std::chrono::steady_clock;

using TestSupport::kPng;
constexpr int kAssets = 1000;
constexpr int kRounds = 41;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vantra-bench-resources-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> names;
    Engine::AssetBundleWriter writer;
    Engine::ResourceTableWriter table;
    for (int i = 0; i < kAssets; ++i) {
        names.push_back("tex" + std::to_string(i) + ".png");
        writer.AddTexture(names.back(), kPng);
        table.Add(names.back(), "ui.ab");
    }
    const std::string bundlePath = (dir / "ui.ab").string();
    if (!writer.WriteFile(bundlePath)) return 1;

    Engine::World world;
    auto& mgr = Engine::GameObject::Create("IResMgr").AddComponent<IResourcesManager>();
    Kit::Catalog::Instance().Configure(Engine::ResourceTable::Parse(table.ToBytes()), {}, dir.string() + "/",
                                       dir.string() + "/");

    // Both sides get their arguments ready-made: the manager the path, class name and callback a caller
    // holds, the reader the asset name.
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back("ui/" + name);
    long found = 0;
    const IResourcesManager::ClassName owner = "bench";
    const std::function<void(Engine::Texture*)> count = [&](Engine::Texture* t) { found += t != nullptr; };
    auto throughManager = [&] {
        auto t0 = Clock::now();
        for (const std::string& path : paths) mgr.LoadTextureSync(owner, path, count);
        mgr.ReleaseUI(owner);
        return Seconds(t0, Clock::now());
    };
    auto throughReader = [&] {
        auto t0 = Clock::now();
        {
            auto bundle = Engine::AssetBundle::LoadFromFile(bundlePath);
            for (const std::string& name : names)
                found += bundle->LoadAsset(name, Engine::AssetKind::Texture) != nullptr;
        }
        return Seconds(t0, Clock::now());
    };
    // Alternating rounds, each side first every other round, so neither always meets a warm or a cold heap.
    std::vector<double> mgrTimes, rawTimes;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            mgrTimes.push_back(throughManager());
            rawTimes.push_back(throughReader());
        } else {
            rawTimes.push_back(throughReader());
            mgrTimes.push_back(throughManager());
        }
    }
    fs::remove_all(dir);
    if (found != 2L * kAssets * kRounds) {
        std::printf("loads failed: %ld of %d found\n", found, 2 * kAssets * kRounds);
        return 1;
    }
    // The same work on both sides: the manager read the bundle anew every round and closed it again.
    const Kit::Catalog& kit = Kit::Catalog::Instance();
    if (kit.filesOpened() != static_cast<uint64_t>(kRounds) || kit.openCount() != 0) {
        std::printf("the manager opened the bundle %llu times in %d rounds and left %zu open\n",
                    static_cast<unsigned long long>(kit.filesOpened()), kRounds, kit.openCount());
        return 1;
    }
    const double mgrBest = *std::min_element(mgrTimes.begin(), mgrTimes.end());
    const double rawBest = *std::min_element(rawTimes.begin(), rawTimes.end());
    const double mgrMedian = Median(mgrTimes), rawMedian = Median(rawTimes);
    std::printf("resource manager: median %.3f ms, best %.3f ms for %d textures and ReleaseUI\n",
                mgrMedian * 1e3, mgrBest * 1e3, kAssets);
    std::printf("bundle reader:    median %.3f ms, best %.3f ms (open, load each, drop)\n", rawMedian * 1e3,
                rawBest * 1e3);
    std::printf("ratio: %.2fx of medians, %.2fx of bests (goal <= 1.2x)\n", mgrMedian / rawMedian,
                mgrBest / rawBest);
    return 0;
}
