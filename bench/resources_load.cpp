// Synchronous load of 1000 textures by name through the resource manager, then ReleaseUI, against the
// engine's bundle reader on the same bundle file (open, load each, drop); best of alternating rounds, ratio
// printed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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
constexpr int kRounds = 30;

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

    double bestMgr = 1e9, bestRaw = 1e9;
    long found = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto t0 = Clock::now();
        for (const std::string& name : names)
            mgr.LoadTextureSync("bench", "ui/" + name, [&](Engine::Texture* t) { found += t != nullptr; });
        mgr.ReleaseUI("bench");
        auto t1 = Clock::now();
        {
            auto bundle = Engine::AssetBundle::LoadFromFile(bundlePath);
            for (const std::string& name : names)
                found += bundle->LoadAsset(name, Engine::AssetKind::Texture) != nullptr;
        }
        auto t2 = Clock::now();
        bestMgr = std::min(bestMgr, Seconds(t0, t1));
        bestRaw = std::min(bestRaw, Seconds(t1, t2));
    }
    fs::remove_all(dir);
    if (found != 2L * kAssets * kRounds) {
        std::printf("loads failed: %ld of %d found\n", found, 2 * kAssets * kRounds);
        return 1;
    }
    std::printf("resource manager: %.3f ms for %d textures and ReleaseUI\n", bestMgr * 1e3, kAssets);
    std::printf("bundle reader:    %.3f ms (open, load each, drop)\n", bestRaw * 1e3);
    std::printf("ratio: %.2fx (goal <= 1.2x)\n", bestMgr / bestRaw);
    return 0;
}
