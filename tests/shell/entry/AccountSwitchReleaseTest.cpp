// What each account switch does to loaded resources: the quick one keeps them, the full one recycles every
// loader and empties the pools but keeps the saved-object registry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/AssetBundleWriter.h"
#include "engine/GameObject.h"
#include "engine/ResourceTable.h"
#include "engine/World.h"
#include "resources/IResourcesManager.h"
#include "resources/kit/Catalog.h"
#include "resources/kit/Loader.h"
#include "shell/SwitchAccUIBehavior.h"
#include "shell/entry/AccountSwitchManager.h"

namespace {

// Sets up one loaded asset and one saved object under the same class name, so that a test can tell
// after a switch which of the two was let go.
struct SwitchRelease : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantra-switch-release-" + std::to_string(::getpid()));
    Engine::World world;
    IResourcesManager* mgr = nullptr;
    AccountSwitchManager* switcher = nullptr;
    int poolClears = 0;
    std::function<void()> previousClearPools;  // the pool registry's, put back after the test
    // Turns false once the asset is unloaded, which is how the tests see whether its loader was
    // recycled.
    Engine::Ref<Engine::Asset> asset;
    Engine::Ref<Engine::GameObject> saved;

    void SetUp() override {
        std::filesystem::create_directories(dir);
        Engine::AssetBundleWriter w;
        w.AddText("a.txt", "A");
        std::ofstream(dir / "ui.ab", std::ios::binary) << w.ToBytes();
        Engine::ResourceTableWriter t;
        t.Add("a.txt", "ui.ab");
        // The catalog is shared by the whole process and must know that a.txt lies in ui.ab before
        // the loader below asks for it.
        Kit::Catalog::Instance().Configure(Engine::ResourceTable::Parse(t.ToBytes()), {}, dir.string() + "/",
                                           dir.string() + "/");
        mgr = &Engine::GameObject::Create("IResMgr").AddComponent<IResourcesManager>();
        // The replacement only counts calls. It holds a pointer to this fixture, so it must not
        // stay registered after the test.
        previousClearPools = IResourcesManager::SetClearPools([this] { ++poolClears; });
        asset = mgr->ReturnResLoader("MainUIBehavior")->LoadAsset("a.txt");
        saved = &Engine::GameObject::Create("saved");
        mgr->SaveObj("MainUIBehavior", "s", saved.get());
        Engine::GameObject::Create("UIRoot");
        auto& canvas = Engine::GameObject::Create("SwitchAccCanvas");
        auto& ui = Engine::GameObject::Create("SwitchAccUI", &canvas).AddComponent<SwitchAccUIBehavior>();
        switcher = &Engine::GameObject::Create("AccountSwitch").AddComponent<AccountSwitchManager>();
        switcher->ui = &ui;
    }
    void TearDown() override {
        // The earlier function goes back before the release, so nothing the release triggers can
        // reach this fixture's counter.
        IResourcesManager::SetClearPools(std::move(previousClearPools));
        mgr->ReStartRelease();
        // Without a table the catalog no longer points at the folder that is removed next.
        Kit::Catalog::Instance().Configure(std::nullopt, {}, "", "");
        std::filesystem::remove_all(dir);
    }
};

}  // namespace

TEST_F(SwitchRelease, AQuickSwitchKeepsTheLoadedResources) {
    switcher->SwitchAccount();
    // The checks come after a full frame, so a release put off until the next frame would be
    // noticed as well.
    world.Step(0.016);
    EXPECT_TRUE(asset);
    EXPECT_TRUE(mgr->HasLoader("MainUIBehavior"));
    EXPECT_EQ(poolClears, 0);
}

TEST_F(SwitchRelease, AFullSwitchRecyclesEveryLoaderEmptiesThePoolsAndKeepsTheRegistry) {
    switcher->SwitchHotFixStart();
    world.Step(0.016);
    EXPECT_FALSE(asset) << "even a protected class's loader is recycled";
    EXPECT_TRUE(mgr->LoaderKeys().empty());
    EXPECT_EQ(poolClears, 1);
    // The registry is separate from the loaders: the object saved in SetUp is still alive and
    // still counted under its class, although that class's loader is gone.
    EXPECT_TRUE(saved);
    EXPECT_EQ(mgr->ObjCount("MainUIBehavior"), 1u);
}
