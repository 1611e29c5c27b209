// The resource manager on a scene object, over the process's kit catalog configured with a small tree.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "resources/IResourcesManager.h"
#include "resources/KitFixture.h"

namespace ResTest {

// Gives manager tests a resource manager on a scene object and a process-wide catalog filled with
// one asset each of several kinds. SetUp swaps the clear-pools hook for a counter and keeps the
// previous hook, which TearDown puts back. A test that changes the table calls ConfigureShared
// again to publish it.
class ManagerTest : public KitTest {
protected:
    IResourcesManager* mgr = nullptr;
    int poolClears = 0;
    std::function<void()> previousClearPools;  // the pool registry's, put back after the test

    void SetUp() override {
        KitTest::SetUp();
        mgr = &Engine::GameObject::Create("IResMgr").AddComponent<IResourcesManager>();
        previousClearPools = IResourcesManager::SetClearPools([this] { ++poolClears; });
        Engine::AssetBundleWriter art;
        art.AddTexture("bg.png", kPng);
        art.AddAudioClip("click.wav", Wav(800));
        art.AddMaterial("glow.material", R"({"shader":"ui"})");
        art.AddObjectTemplate("cell.template", R"({"object":{"name":"Cell","children":[{"name":"Label"}]}})");
        WriteFile(stream() / "art.ab", art.ToBytes());
        for (const char* a : {"bg.png", "click.wav", "glow.material", "cell.template"})
            table.Add(a, "art.ab");
        Bundle("ui.ab", {{"a.txt", "A"}});
        ConfigureShared();
    }
    void TearDown() override {
        // Goes first, because the counting hook captures this fixture and must not outlive it, and
        // the release that follows should reach the real hook. The shared catalog is emptied
        // before the base fixture is torn down.
        IResourcesManager::SetClearPools(std::move(previousClearPools));
        mgr->ReStartRelease();
        Kit::Catalog::Instance().Configure(std::nullopt, {}, "", "");
        KitTest::TearDown();
    }
    void ConfigureShared() {
        Kit::Catalog::Instance().Configure(Engine::ResourceTable::Parse(table.ToBytes()), facts,
                                           pers().string() + "/", stream().string() + "/");
    }
};

}  // namespace ResTest
