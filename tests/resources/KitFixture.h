// A small content tree for the kit: bundles written into P and S folders, a table, and a world for tasks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AssetBundleWriter.h"
#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ResourceTable.h"
#include "engine/World.h"
#include "resources/Fixtures.h"
#include "resources/kit/Catalog.h"
#include "resources/kit/Loader.h"

namespace ResTest {

struct HostComponent : Engine::Component {
    std::string TypeName() const override { return "HostComponent"; }
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bundles by name, each a list of text assets (name -> text); written to P or S, listed in one table.
class KitTest : public ::testing::Test {
protected:
    using Assets = std::map<std::string, std::string>;
    TempDir dir{"kit"};
    Engine::World world;
    Kit::Catalog catalog;
    std::map<std::string, Kit::BundleFacts> facts;
    Engine::ResourceTableWriter table;
    std::vector<std::string> errors;

    void SetUp() override {
        auto& host = Engine::GameObject::Create("host").AddComponent<HostComponent>();
        catalog.SetTaskHost(&host);
        Engine::Debug::SetLogCallback([this](const std::string& m, const std::string&, Engine::LogType t) {
            if (t == Engine::LogType::Error) errors.push_back(m);
        });
    }
    void TearDown() override { Engine::Debug::ClearLogCallback(); }

    std::filesystem::path pers() const { return dir.path / "P"; }
    std::filesystem::path stream() const { return dir.path / "S"; }

    static std::string BundleBytes(const Assets& assets) {
        Engine::AssetBundleWriter w;
        for (const auto& [name, text] : assets) w.AddText(name, text);
        return w.ToBytes();
    }
    // Writes the bundle into S (or P) and lists its assets in the table.
    void Bundle(const std::string& name, const Assets& assets, bool inPers = false,
                std::vector<std::string> deps = {}) {
        WriteFile((inPers ? pers() : stream()) / name, BundleBytes(assets));
        table.AddBundle(name);
        for (const auto& [asset, text] : assets) table.Add(asset, name);
        facts[name].dependencies = std::move(deps);
    }
    void Configure() {
        catalog.Configure(Engine::ResourceTable::Parse(table.ToBytes()), facts, pers().string() + "/",
                          stream().string() + "/");
    }
    // Runs frames until `done` holds, at most `frames` of them.
    template <class Pred>
    bool RunUntil(Pred done, int frames = 500) {
        for (int i = 0; i < frames && !done(); ++i) world.Step(0.016);
        return done();
    }
};

inline std::string TextOf(Engine::Object* o) {
    auto* a = dynamic_cast<Engine::Asset*>(o);
    return a ? a->text() : "<none>";
}

}  // namespace ResTest
