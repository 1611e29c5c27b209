// The driver tests' fixture: P, S and a content server root R as folders (fetched through file:// URLs), a
// stand-in entry component, a screen that records every operation, and manifests written from a table.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Message.h"
#include "engine/World.h"
#include "hotupdate/HotFixManager.h"
#include "hotupdate/IMD5.h"
#include "lua/LuaComponent.h"
#include "lua/LuaTestSupport.h"
#include "shell/BuildSettings.h"
#include "shell/GlobalDefine.h"
#include "shell/IMain.h"
#include "shell/Provider.h"
#include "support/FakeMain.h"

namespace DriverTest {

namespace fs = std::filesystem;

using FakeMain = TestSupport::FakeMain;

// The screen's receiver: every operation the driver and the bootstrap send, in order, with its argument.
struct ScreenRecorder : Engine::Component {
    ScreenRecorder() {
        for (const char* op : {"SetProgressPrecent", "SetProgressMax", "ResetProgress", "UpdateCheck"})
            RegisterMessage(op, [this, op](const Engine::MessageArg& a) {
                calls.push_back(std::string(op) + " " + Number(Engine::MessageFloat(a)));
                if (std::string(op) == "SetProgressPrecent") progress.push_back(Engine::MessageFloat(a));
            });
        for (const char* op : {"UpdateLabelProgress", "StartCheck", "ShowTipsPanel"})
            RegisterMessage(op, [this, op](const Engine::MessageArg& a) {
                calls.push_back(std::string(op) + " " + Engine::MessageString(a));
            });
    }
    std::string TypeName() const override { return "ScreenRecorder"; }
    static std::string Number(float v) {
        std::ostringstream out;
        out << v;
        return out.str();
    }
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (auto& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> calls;
    std::vector<float> progress;
};

// One manifest entry and the bytes of its bundle.
struct Bundle {
    std::string name;
    std::string bytes;
    std::string marker;       // ResourceMD5
    std::string digest = "";  // AssetBundleMD5; "" means the MD5 of `bytes`
    std::string size = "";    // ResourceSize; "" means the length of `bytes`
    bool served = true;       // false: only in the manifest (a name that must never become a path)
};

// A manifest document as the content build writes it, with a version entry first.
inline std::string ManifestXml(const std::string& rootName, const std::vector<Bundle>& bundles) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + rootName + ">\n";
    xml += "  <Entry ResourceType=\"Android\" ResourceName=\"Data/ResVersion\" ResourceMD5=\"7\" />\n";
    for (const Bundle& b : bundles) {
        std::string digest = b.digest.empty() ? IMD5::GetMD5(b.bytes) : b.digest;
        std::string size = b.size.empty() ? std::to_string(b.bytes.size()) : b.size;
        xml += "  <Entry ResourceType=\"Android\" ResourceName=\"" + b.name + "\" ResourceMD5=\"" + b.marker +
               "\" ResourceSize=\"" + size + "\" AssetBundleMD5=\"" + digest + "\" />\n";
    }
    return xml + "</" + rootName + ">\n";
}

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Application::Configure(P(), S(), (root.path / "data").string(), platform, false);
        BuildSettings::Reset();
        BuildSettings::SetContentBaseUrl("file://" + (root.path / "base").string() + "/");
        GlobalDefine::Reset();
        HotFixManager::Reset();
        LuaComponent::Reset();
        FakeMain::OpenHotFix(true);

        auto& canvas = Engine::GameObject::Create("HotFixCanvas");
        screen = &Engine::GameObject::Create("HotFixUI", &canvas).AddComponent<ScreenRecorder>();
        auto& scriptRoot = Engine::GameObject::Create("ScriptRoot");
        main = &scriptRoot.AddComponent<FakeMain>();
        Provider::Provide(&scriptRoot, nullptr, nullptr, main, nullptr);
        driver = std::make_unique<HotFixManager>(*main);
    }
    void TearDown() override {
        driver.reset();
        HotFixManager::Reset();
        LuaComponent::Reset();
        Provider::Clear();
        GlobalDefine::Reset();
        BuildSettings::Reset();
    }

    std::string P() const { return (root.path / "P").string(); }
    std::string S() const { return (root.path / "S").string(); }
    // The hot-update root: base + sub-channel + "/" + sub-channel.
    fs::path R() const {
        return root.path / "base" / BuildSettings::SubChannel() / BuildSettings::SubChannel();
    }

    void Write(const fs::path& path, const std::string& bytes) const {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static bool Exists(const fs::path& path) { return fs::exists(path); }

    // Publishes the manifests and their bundles at R (script names without ".ab", as in the manifest).
    void Publish(const std::vector<Bundle>& scripts, const std::vector<Bundle>& resources) const {
        Place(R(), scripts, resources, true);
    }
    // The manifests packed with the application in S (and their bundles, where the loader reads them).
    void Pack(const std::vector<Bundle>& scripts, const std::vector<Bundle>& resources) const {
        Place(S(), scripts, resources, false);
    }
    void Place(const fs::path& top, const std::vector<Bundle>& scripts, const std::vector<Bundle>& resources,
               bool companions) const {
        Write(top / "LuaConfig.xml", ManifestXml("LuaConfig", scripts));
        Write(top / "ResConfig.xml", ManifestXml("ResConfig", resources));
        for (const Bundle& b : scripts)
            if (b.served) Write(top / "AssetBundles/Android" / (b.name + ".ab"), b.bytes);
        for (const Bundle& b : resources)
            if (b.served) Write(top / "AssetBundles/Android/Bundles" / b.name, b.bytes);
        if (!companions) return;
        Write(top / "AssetBundles/LuaManifest.txt", "Init\n");
        Write(top / "AssetBundles/ResManifest.bin", "table");
        Write(top / "hotfixchannel" / GlobalDefine::ChannelStr() / "hotfixtexture.ab", "art");
    }

    // Starts a run on the entry component and steps frames until the bootstrap starts, the retry panel
    // shows, or `frames` frames pass. Returns the frames it took (-1 when neither happened).
    int RunOnce(int frames = 200) {
        size_t panels = screen->Count("ShowTipsPanel");
        int starts = log.Count(kLoadStart);
        main->StartCoroutine(HotFixManager::HotFixStart());
        return StepUntil(
            [&] { return log.Count(kLoadStart) > starts || screen->Count("ShowTipsPanel") > panels; },
            frames);
    }
    template <class Done>
    int StepUntil(Done done, int frames) {
        for (int frame = 1; frame <= frames; ++frame) {
            world.Step(1.0 / 60);
            if (done()) {
                world.Step(1.0 / 60);  // the step that ends the task which reported
                return frame;
            }
        }
        return -1;
    }
    bool LuaStarted() const { return log.Count(kLoadStart) > 0; }

    static constexpr const char* kLoadStart = "LuaComponent ...... LoadStart()...........";

    Engine::RuntimePlatform platform = Engine::RuntimePlatform::Android;
    LuaTest::LogCapture log;
    LuaTest::TempDir root;
    Engine::World world;
    FakeMain* main = nullptr;
    ScreenRecorder* screen = nullptr;
    std::unique_ptr<HotFixManager> driver;
};

}  // namespace DriverTest
