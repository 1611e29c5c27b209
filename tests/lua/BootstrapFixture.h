// The bootstrap tests' fixture: P and S folders with real script bundles, a stand-in entry component
// and a recorder on the hot-update screen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "LuaTestSupport.h"
#include "engine/Application.h"
#include "engine/AssetBundleWriter.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "lua/LuaCaller.h"
#include "lua/LuaComponent.h"
#include "lua/api/Api.h"
#include "lua/binding/FileLoader.h"
#include "shell/BuildSettings.h"
#include "shell/IMain.h"
#include "shell/Provider.h"
#include "support/FakeMain.h"

namespace BootstrapTest {

// Must equal scriptXorKey in the settings text that SetUp writes. SetUp asserts this, since a
// mismatch would otherwise show up only as bundles that cannot be read.
constexpr unsigned char kXorKey = 90;

using FakeMain = TestSupport::FakeMain;

// The hot-update screen's receiver: records the progress operations it is sent.
struct ScreenRecorder : Engine::Component {
    ScreenRecorder() {
        RegisterMessage("SetProgressPrecent",
                        [this](const Engine::MessageArg& a) { progress.push_back(Engine::MessageFloat(a)); });
        RegisterMessage("SetProgressMax",
                        [this](const Engine::MessageArg& a) { max = Engine::MessageFloat(a); });
        RegisterMessage("UpdateLabelProgress",
                        [this](const Engine::MessageArg& a) { label = Engine::MessageString(a); });
    }
    std::string TypeName() const override { return "ScreenRecorder"; }
    // Keeps each value in order of arrival so a test can compare the whole sequence, while max and
    // label hold just the latest one.
    std::vector<float> progress;
    float max = 0;
    std::string label;
};

class Bootstrap : public ::testing::Test {
protected:
    // Folders, platform, key and script API are all in place before LuaComponent is built. The
    // platform is Android to match the folder WriteBundle writes to.
    void SetUp() override {
        Engine::Application::Configure((root.path / "P").string(), (root.path / "S").string(),
                                       (root.path / "data").string(), Engine::RuntimePlatform::Android,
                                       false);
        root.Write("settings.ini", "[credentials]\nscriptXorKey = 90\n");
        BuildSettings::LoadFile((root.path / "settings.ini").string());
        ASSERT_EQ(BuildSettings::ScriptXorKey(), kXorKey);
        // The Lua state and the list of files are static, so they are reset both here and in
        // TearDown to keep one test's scripts out of the next.
        LuaComponent::Reset();
        Lua::Bindings::SetScriptApi(Lua::Api::LowerLayerApi());

        auto& canvas = Engine::GameObject::Create("HotFixCanvas");
        screen = &Engine::GameObject::Create("HotFixUI", &canvas).AddComponent<ScreenRecorder>();
        auto& scriptRoot = Engine::GameObject::Create("ScriptRoot");
        main = &scriptRoot.AddComponent<FakeMain>();
        Provider::Provide(&scriptRoot, nullptr, nullptr, main, nullptr);
        component = std::make_unique<LuaComponent>(*main);
    }
    void TearDown() override {
        LuaComponent::Reset();
        Provider::Clear();
        BuildSettings::Reset();
    }

    // A script bundle as the packing tool writes it: one text asset, every byte XORed with the key.
    void WriteBundle(const std::string& folder, const std::string& key, const std::string& source) {
        // The text asset is named after the part behind the last slash, capitals kept: "ui/Login"
        // gives "Login.lua.bytes". A key without a slash is used whole, so "cfg.data" gives
        // "cfg.data.lua.bytes".
        std::string last = key.substr(key.rfind('/') == std::string::npos ? 0 : key.rfind('/') + 1);
        Engine::AssetBundleWriter writer;
        writer.AddText(last + ".lua.bytes", source);
        std::string bytes = writer.ToBytes();
        // XOR with the same key restores the bytes. The whole bundle is covered, its header
        // included, and not just the script text.
        for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ kXorKey);
        root.Write(folder + "/AssetBundles/Android/lua/" + LuaComponent::BundleFileName(key), bytes);
    }
    void WriteManifest(const std::string& folder, const std::string& text) {
        // Unlike the bundles, the manifest is written without XOR.
        root.Write(folder + "/AssetBundles/LuaManifest.txt", text);
    }
    // Starts the start task on the entry component and runs frames until "_G.Start" ran or 20 frames.
    int RunUntilStarted() {
        // The result is the number of the step after which "started" was logged, or -1 after 20
        // steps. The Init script of a test must therefore print exactly that word in Start.
        main->StartCoroutine(component->LoadStart());
        for (int frame = 1; frame <= 20; ++frame) {
            world.Step(0.02);
            if (log.Count("started") > 0) return frame;
        }
        return -1;
    }
    std::string Global(const char* name) {
        lua_State* L = LuaComponent::luaState()->L();
        // Going through tostring makes booleans and nil readable too, for which lua_tostring gives
        // a null pointer. The text is copied before the pop, because Lua may free it once it is
        // off the stack.
        lua_getglobal(L, "tostring");
        lua_getglobal(L, name);
        lua_call(L, 1, 1);
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }

    LuaTest::LogCapture log;
    LuaTest::TempDir root;
    Engine::World world;
    FakeMain* main = nullptr;
    ScreenRecorder* screen = nullptr;
    // Declared after the world, so it is destroyed before the world that owns the entry component
    // it was built from.
    std::unique_ptr<LuaComponent> component;
};

}  // namespace BootstrapTest
