// vantra pack's whole content tree: what the device's readers find in it, byte-identical repeats, refusals.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/Commands.h"
#include "app/pack/ContentPacker.h"
#include "engine/AssetBundle.h"
#include "engine/FileRead.h"
#include "engine/ResourceTable.h"
#include "hotupdate/IMD5.h"
#include "hotupdate/LoadXmlTools.h"
#include "shell/BuildSettings.h"
#include "shell/GlobalDefine.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
using TestSupport::kPng;

class ContentPacker : public TestSupport::TempDirTest {
protected:
    void SetUp() override {
        WriteSources();
        BuildSettings::Reset();
        GlobalDefine::Reset();
    }
    void TearDown() override {
        BuildSettings::Reset();
        GlobalDefine::Reset();
    }
    // A source tree with every kind of content.
    void WriteSources() {
        fs::remove_all(dir / "src");
        Write("src/scripts/Init.lua", "print('init')");
        Write("src/scripts/UI/Login.lua", "return 'login'");
        Write("src/resources/UI/bg.png", kPng);
        Write("src/resources/UI/panels/login.prefab", R"({"object": {"name": "Login"}})");
        Write("src/resources/UI/.DS_Store", "hidden files stay out");
        Write("src/resources/sounds/click.wav", "RIFF....WAVE");
        Write("src/resources/sounds/table.bytes", std::string("\0\1\2", 3));
        Write("src/hotfix/hotfixBG.txt", "1|null");
        Write("src/hotfix/TipsLabel.txt", "tip one\ntip two");
        Write("src/hotfix/1.png", kPng);
    }
    App::PackInput Input(const std::string& out = "out") {
        App::PackInput in;
        in.src = (dir / "src").string();
        in.out = (dir / out).string();
        in.xorKey = 90;
        in.channelFamily = "ensaro";
        in.resVersion = "10002";
        return in;
    }
    // Every file below a folder with its bytes.
    std::map<std::string, std::string> Tree(const std::string& folder) {
        std::map<std::string, std::string> files;
        for (auto& e : fs::recursive_directory_iterator(dir / folder))
            if (e.is_regular_file())
                files[fs::relative(e.path(), dir / folder).generic_string()] =
                    Engine::ReadWholeFile(e.path().string()).value_or("<unreadable>");
        return files;
    }
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

TEST_F(ContentPacker, WritesTheTreeTheDeviceReads) {
    App::PackSummary summary = App::PackContent(Input());
    EXPECT_EQ(summary.scripts, 2u);
    EXPECT_EQ(summary.resourceBundles, 2u);
    EXPECT_EQ(summary.assets, 4u);
    EXPECT_TRUE(summary.channelArt);
    fs::path out = dir / "out";

    // Script manifest: every script bundle, by the name the download step appends ".ab" to.
    LoadXmlTools::resVersion = "";
    XmlMap lua = LoadXmlTools::GetXmlInfo((out / "LuaConfig.xml").string(), XmlType::Lua);
    EXPECT_EQ(LoadXmlTools::resVersion, "10002");
    std::vector<std::string> luaNames;
    for (const auto& [name, entry] : lua) luaNames.push_back(name);
    EXPECT_EQ(luaNames, (std::vector<std::string>{"lua/init.lua.bytes", "lua/ui/login.lua.bytes"}));
    XmlMap res = LoadXmlTools::GetXmlInfo((out / "ResConfig.xml").string(), XmlType::Res);
    std::vector<std::string> resNames;
    for (const auto& [name, entry] : res) resNames.push_back(name);
    EXPECT_EQ(resNames, (std::vector<std::string>{"sounds.ab", "ui.ab"}));

    // Each entry describes its file as served: size, upper-case digest, and the lower-case digest as marker.
    auto check = [](const XmlMap& map, const fs::path& folder, const std::string& suffix) {
        for (const auto& [name, entry] : map) {
            SCOPED_TRACE(name);
            fs::path file = folder / (name + suffix);
            ASSERT_TRUE(fs::is_regular_file(file));
            EXPECT_EQ(entry.size, std::to_string(fs::file_size(file)));
            EXPECT_EQ(entry.abMD5, IMD5::GetFileMD5(file.string()));
            EXPECT_EQ(entry.resMD5, Lower(entry.abMD5));
        }
    };
    check(lua, out / "AssetBundles" / "Android", ".ab");
    check(res, out / "AssetBundles" / "Android" / "Bundles", "");
    EXPECT_EQ(Engine::ReadWholeFile((out / "AssetBundles" / "LuaManifest.txt").string()), "Init\nUI/Login\n");

    // The resource bundles hold every file below their folder, kind by extension; hidden files stay out.
    auto ui = Engine::AssetBundle::LoadFromFile((out / "AssetBundles/Android/Bundles/ui.ab").string());
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->GetAllAssetNames(), (std::vector<std::string>{"bg.png", "login.prefab"}));
    EXPECT_EQ(ui->LoadAsset("bg.png")->kind(), Engine::AssetKind::Texture);
    EXPECT_EQ(ui->LoadAsset("login.prefab")->kind(), Engine::AssetKind::ObjectTemplate);
    auto sounds =
        Engine::AssetBundle::LoadFromFile((out / "AssetBundles/Android/Bundles/sounds.ab").string());
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->LoadAsset("click.wav")->kind(), Engine::AssetKind::AudioClip);
    EXPECT_EQ(sounds->LoadAsset("table.bytes")->kind(), Engine::AssetKind::Bytes);
    EXPECT_EQ(sounds->LoadAsset("table.bytes")->text(), std::string("\0\1\2", 3));

    // The kit's table finds each asset's bundle by its name alone.
    std::string error;
    auto table = Engine::ResourceTable::LoadFromFile((out / "AssetBundles/ResManifest.bin").string(), &error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->assets().size(), 4u);
    EXPECT_EQ(*table->BundleOf("login.prefab"), "ui.ab");
    EXPECT_EQ(*table->BundleOf("click.wav"), "sounds.ab");
    EXPECT_EQ(table->BundleOf(".DS_Store"), nullptr);

    // The channel art, in the channel family's folder.
    auto art = Engine::AssetBundle::LoadFromFile((out / "hotfixchannel/ensaro/hotfixtexture.ab").string());
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->LoadAsset("hotfixBG.txt")->text(), "1|null");
    EXPECT_EQ(art->LoadAsset("TipsLabel.txt")->kind(), Engine::AssetKind::Text);
    EXPECT_EQ(art->LoadAllAssets(Engine::AssetKind::Texture).size(), 1u);
}

TEST_F(ContentPacker, TheSameSourceGivesTheSameBytesAndARepackReplacesTheTreeWhole) {
    App::PackContent(Input("a"));
    App::PackContent(Input("b"));
    EXPECT_EQ(Tree("a"), Tree("b"));

    // A source that lost a bundle folder and its channel art leaves no stale file behind.
    fs::remove_all(dir / "src" / "resources" / "sounds");
    fs::remove_all(dir / "src" / "hotfix");
    App::PackContent(Input("a"));
    std::map<std::string, std::string> tree = Tree("a");
    EXPECT_EQ(tree.count("AssetBundles/Android/Bundles/sounds.ab"), 0u);
    EXPECT_EQ(tree.count("hotfixchannel/ensaro/hotfixtexture.ab"), 0u);
    EXPECT_EQ(tree.count("AssetBundles/Android/Bundles/ui.ab"), 1u);
    // Nothing of the work folders is left beside the tree.
    std::vector<std::string> beside;
    for (auto& e : fs::directory_iterator(dir)) beside.push_back(e.path().filename().string());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"a", "b", "src"}));
}

TEST_F(ContentPacker, RefusesNamingTheFileAndLeavesTheEarlierTreeAsItWas) {
    App::PackContent(Input());
    const std::map<std::string, std::string> before = Tree("out");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // added below src
        std::string named;                                       // the error names this
    };
    const Case cases[] = {
        {"a script name with a space", {{"scripts/my script.lua", ""}}, "my script.lua"},
        {"a script name outside ASCII", {{"scripts/ui/登录.lua", ""}}, "登录.lua"},
        {"a script name that climbs out by its dots", {{"scripts/..x.lua", ""}}, "..x.lua"},
        {"two scripts that differ in case", {{"scripts/ui/login.lua", ""}}, "scripts/ui/login.lua"},
        {"a module dot that meets a folder",
         {{"scripts/Init.x.lua", ""}, {"scripts/Init/x.lua", ""}},
         "Init"},
        {"a bundle folder with a space", {{"resources/UI Art/a.txt", ""}}, "UI Art"},
        {"two bundle folders that differ in case", {{"resources/ui/a.txt", ""}}, "resources/ui"},
        {"one bundle from assets and resources", {{"assets/ui/a.txt", ""}}, "assets/ui"},
        {"one asset name in two bundles", {{"resources/sounds/bg.png", kPng}}, "sounds/bg.png"},
        {"a loose resource file", {{"resources/loose.txt", ""}}, "loose.txt"},
        {"a picture that is no PNG", {{"resources/UI/broken.png", "not a png"}}, "broken.png"},
        {"a template that is no JSON", {{"resources/UI/broken.prefab", "{"}}, "broken.prefab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSources();
        for (const auto& [file, content] : c.files) Write("src/" + file, content);
        try {
            App::PackContent(Input());
            ADD_FAILURE() << "packed";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        EXPECT_EQ(Tree("out"), before);
    }
    WriteSources();
    // With every fault gone, the source packs again.
    EXPECT_NO_THROW(App::PackContent(Input()));
}

TEST_F(ContentPacker, RefusesAnOutputFolderHoldingSomethingElse) {
    Write("other/notes.txt", "mine");
    try {
        App::PackContent(Input("other"));
        ADD_FAILURE() << "packed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("other"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Tree("other"), (std::map<std::string, std::string>{{"notes.txt", "mine"}}));
    fs::create_directories(dir / "empty");
    EXPECT_NO_THROW(App::PackContent(Input("empty")));
}

TEST_F(ContentPacker, CommandReadsTheChannelFamilyAndVersionFromTheSettings) {
    Write("settings.ini", "[build]\nchannel = tolmar\nresVersion = 20001\n[credentials]\nscriptXorKey = 7\n");
    CLI::App cli;
    App::Action selected;
    App::AddPackCommand(cli, selected);
    std::vector<std::string> args = {"vantra",
                                     "pack",
                                     (dir / "src").string(),
                                     (dir / "out").string(),
                                     "--settings",
                                     (dir / "settings.ini").string()};
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    cli.parse(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(selected);
    testing::internal::CaptureStdout();
    EXPECT_EQ(selected(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / "hotfixchannel" / "tolmar" / "hotfixtexture.ab"));
    LoadXmlTools::GetXmlInfo((dir / "out" / "ResConfig.xml").string(), XmlType::Res);
    EXPECT_EQ(LoadXmlTools::resVersion, "20001");
    // The scripts carry the settings' key: XORed back with 7 they open.
    std::string bytes =
        Engine::ReadWholeFile((dir / "out/AssetBundles/Android/lua/init.lua.bytes.ab").string()).value();
    for (char& c : bytes) c = static_cast<char>(c ^ 7);
    EXPECT_NE(Engine::AssetBundle::LoadFromMemory(bytes), nullptr);
}

TEST_F(ContentPacker, PacksTheDemo) {
    App::PackInput in = Input();
    in.src = std::string(VANTRA_SOURCE_DIR) + "/demo";
    App::PackSummary summary = App::PackContent(in);
    EXPECT_GE(summary.resourceBundles, 2u);
    std::string error;
    auto table =
        Engine::ResourceTable::LoadFromFile((dir / "out/AssetBundles/ResManifest.bin").string(), &error);
    ASSERT_TRUE(table) << error;
    // What the demo's scene and scripts name, each in the bundle of its top folder.
    for (const auto& [asset, bundle] : std::map<std::string, std::string>{
             {"click.wav", "audio.ab"}, {"music.wav", "audio.ab"}, {"welcome.txt", "ui.ab"}}) {
        SCOPED_TRACE(asset);
        ASSERT_NE(table->BundleOf(asset), nullptr);
        EXPECT_EQ(*table->BundleOf(asset), bundle);
    }
    auto audio =
        Engine::AssetBundle::LoadFromFile((dir / "out/AssetBundles/Android/Bundles/audio.ab").string());
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->LoadAsset("music.wav")->kind(), Engine::AssetKind::AudioClip);
}
