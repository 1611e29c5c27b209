// vantra publish: bundles before manifests at every rename, repeat publishes that change nothing, the
// sub-channel folders and the discovery file, and trees or arguments it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/Commands.h"
#include "app/pack/ContentPacker.h"
#include "app/publish/PublishPlan.h"
#include "app/publish/Publisher.h"
#include "engine/FileRead.h"
#include "engine/ResourceTable.h"
#include "hotupdate/IMD5.h"
#include "hotupdate/LoadXmlTools.h"
#include "shell/BuildSettings.h"
#include "shell/GlobalDefine.h"
#include "support/EndedProcess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
class Publish : public TestSupport::TempDirTest {
protected:
    void SetUp() override {
        BuildSettings::Reset();
        GlobalDefine::Reset();
    }
    void TearDown() override {
        BuildSettings::Reset();
        GlobalDefine::Reset();
    }
    void Write(const fs::path& p, const std::string& content) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    // Packs a source tree of `version`: version 2 changes a script and the tips and adds a bundle.
    fs::path PackVersion(int version) {
        fs::path src = dir / ("src" + std::to_string(version));
        Write(src / "scripts/Init.lua", "print('init " + std::to_string(version) + "')");
        Write(src / "scripts/ui/Login.lua", "return 'login'");
        Write(src / "resources/ui/panel.txt", "panel");
        Write(src / "hotfix/TipsLabel.txt", "tip of version " + std::to_string(version));
        if (version == 2) Write(src / "resources/battle/map.bytes", "map");
        App::PackInput in;
        in.src = src.string();
        in.out = (dir / ("tree" + std::to_string(version))).string();
        in.xorKey = 90;
        in.channelFamily = "ensaro";
        in.resVersion = std::to_string(10000 + version);
        App::PackContent(in);
        return in.out;
    }
    // Every file below a folder with its bytes.
    std::map<std::string, std::string> Tree(const fs::path& folder) {
        std::map<std::string, std::string> files;
        if (!fs::exists(folder)) return files;
        for (auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file())
                files[fs::relative(e.path(), folder).generic_string()] =
                    Engine::ReadWholeFile(e.path().string()).value_or("<unreadable>");
        return files;
    }
    // Runs `vantra publish ARGS` as main() would; returns its exit code.
    int RunPublish(const std::vector<std::string>& args) {
        CLI::App cli;
        App::Action selected;
        App::AddPublishCommand(cli, selected);
        std::vector<std::string> all = {"vantra", "publish"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<const char*> argv;
        for (auto& a : all) argv.push_back(a.c_str());
        try {
            cli.parse(static_cast<int>(argv.size()), argv.data());
        } catch (const CLI::ParseError&) {
            return 2;  // main() turns a parse error into exit code 2
        }
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int code = selected ? selected() : -1;
        output = testing::internal::GetCapturedStdout();
        errors = testing::internal::GetCapturedStderr();
        return code;
    }
    std::string output, errors;
};

// What a device fetching at this moment would find missing: a file some present manifest, script list or
// resource table names that is not there.
std::vector<std::string> MissingReferences(const fs::path& root) {
    std::vector<std::string> missing;
    auto need = [&](const std::string& relative) {
        if (!fs::is_regular_file(root / relative)) missing.push_back(relative);
    };
    for (const auto& [name, entry] :
         LoadXmlTools::GetXmlInfo((root / "LuaConfig.xml").string(), XmlType::Lua))
        need("AssetBundles/Android/" + name + ".ab");
    for (const auto& [name, entry] :
         LoadXmlTools::GetXmlInfo((root / "ResConfig.xml").string(), XmlType::Res))
        need("AssetBundles/Android/Bundles/" + name);
    if (auto table = Engine::ResourceTable::LoadFromFile((root / "AssetBundles/ResManifest.bin").string()))
        for (const std::string& bundle : table->bundles()) need("AssetBundles/Android/Bundles/" + bundle);
    return missing;
}
}  // namespace

TEST_F(Publish, BundlesGoBeforeTheManifestsThatNameThem) {
    fs::path root = dir / "base" / "sub" / "sub";
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        fs::path tree = PackVersion(version);
        App::PublishPlan plan = App::PlanPublish(tree, "ensaro");
        std::vector<std::string> renamed;
        App::PublishFiles(tree, root, plan.files, [&](const std::string& relative) {
            renamed.push_back(relative);
            EXPECT_EQ(MissingReferences(root), std::vector<std::string>{}) << "after " << relative;
        });
        // The four files a device reads first go last, in this order, after every bundle.
        ASSERT_GE(plan.files.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(plan.files.end() - 4, plan.files.end()),
                  (std::vector<std::string>{"AssetBundles/LuaManifest.txt", "AssetBundles/ResManifest.bin",
                                            "LuaConfig.xml", "ResConfig.xml"}));
        bool manifestSeen = false;
        for (const std::string& f : renamed) {
            bool bundle = f.starts_with("AssetBundles/Android/") || f.starts_with("hotfixchannel/");
            EXPECT_FALSE(bundle && manifestSeen) << f << " after a manifest";
            manifestSeen = manifestSeen || !bundle;
        }
        // The published copy is the tree, file for file (a device finds what the packer wrote).
        std::map<std::string, std::string> published = Tree(root), packed = Tree(tree);
        for (const std::string& f : plan.files) EXPECT_EQ(published[f], packed[f]) << f;
        if (version == 2) {
            // Only what changed was written, in plan order: one script, the new bundle, the art, and the
            // manifest files whose bytes changed (the script list did not).
            EXPECT_EQ(renamed,
                      (std::vector<std::string>{
                          "AssetBundles/Android/lua/init.lua.bytes.ab",
                          "AssetBundles/Android/Bundles/battle.ab", "hotfixchannel/ensaro/hotfixtexture.ab",
                          "AssetBundles/ResManifest.bin", "LuaConfig.xml", "ResConfig.xml"}));
        }
    }
}

TEST_F(Publish, RepeatingAPublishTouchesNothing) {
    fs::path tree = PackVersion(1);
    fs::path root = dir / "base" / "android_vosk" / "android_vosk";
    App::PublishPlan plan = App::PlanPublish(tree, "ensaro");
    App::PublishResult first = App::PublishFiles(tree, root, plan.files);
    EXPECT_EQ(first.written, plan.files.size());
    std::map<std::string, fs::file_time_type> times;
    for (const std::string& f : plan.files) times[f] = fs::last_write_time(root / f);
    const auto before = Tree(root);
    App::PublishResult again = App::PublishFiles(tree, root, plan.files);
    EXPECT_EQ(again.written, 0u);
    EXPECT_EQ(again.unchanged, plan.files.size());
    EXPECT_EQ(Tree(root), before);
    for (const std::string& f : plan.files) EXPECT_EQ(fs::last_write_time(root / f), times[f]) << f;
}

TEST_F(Publish, RemovesTheTemporaryFilesOfAKilledPublish) {
    fs::path tree = PackVersion(1);
    fs::path root = dir / "root";
    pid_t gone = TestSupport::EndedProcessId();
    std::string leftover = ".LuaConfig.xml.tmp-" + std::to_string(gone) + "-1";
    Write(root / leftover, "half a manifest");
    App::PublishFiles(tree, root, App::PlanPublish(tree, "ensaro").files);
    EXPECT_FALSE(fs::exists(root / leftover));
    std::vector<std::string> hidden;
    for (auto& e : fs::recursive_directory_iterator(dir / "root"))
        if (e.path().filename().string().starts_with(".")) hidden.push_back(e.path().string());
    EXPECT_EQ(hidden, std::vector<std::string>{});
}

TEST_F(Publish, CommandPublishesBelowTheSubChannelTwiceAndWritesDiscovery) {
    fs::path tree = PackVersion(1);
    // The settings name table fields; the folders take the fields' values ("android_hftest").
    Write(dir / "hf.ini", "[build]\nchannel = tolmar\nsubChannel = android_vosk_hftest\n");
    EXPECT_EQ(RunPublish({tree.string(), (dir / "base").string(), "--settings", (dir / "hf.ini").string(),
                          "--discovery", "1;127.0.0.1:7000;1"}),
              0)
        << errors;
    fs::path root = dir / "base" / "android_hftest" / "android_hftest";
    EXPECT_TRUE(fs::is_regular_file(root / "ResConfig.xml"));
    EXPECT_TRUE(fs::is_regular_file(root / "AssetBundles/Android/lua/init.lua.bytes.ab"));
    EXPECT_EQ(Engine::ReadWholeFile((dir / "base/ServerPath/tolmar.txt").string()), "1;127.0.0.1:7000;1");
    // The channel family of these settings has no art in the tree: said, not refused.
    EXPECT_NE(errors.find("hotfixchannel/tolmar/hotfixtexture.ab"), std::string::npos) << errors;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2);

    // Hot update switched off again: only the discovery file changes.
    const auto before = Tree(root);
    EXPECT_EQ(RunPublish({tree.string(), (dir / "base").string(), "--settings", (dir / "hf.ini").string(),
                          "--discovery", "1;127.0.0.1:7000;0"}),
              0);
    EXPECT_NE(output.find("published 0 files"), std::string::npos) << output;
    EXPECT_EQ(Tree(root), before);
    EXPECT_EQ(Engine::ReadWholeFile((dir / "base/ServerPath/tolmar.txt").string()), "1;127.0.0.1:7000;0");
}

TEST_F(Publish, RefusesBadArgumentsAndInconsistentTreesWithOneLineAndExitCode2) {
    fs::path tree = PackVersion(1);
    fs::path settings = dir / "default.ini";
    Write(settings, "[build]\nchannel = ensaro_3\n");
    // A tree whose resource manifest has no entries: every device would show the retry panel.
    fs::path bare = dir / "bare";
    Write(bare / "scripts/Init.lua", "print(1)");
    App::PackInput in;
    in.src = bare.string();
    in.out = (dir / "bareTree").string();
    in.channelFamily = "ensaro";
    App::PackContent(in);
    // A tree whose bundle changed after packing.
    fs::path damaged = dir / "damaged";
    fs::copy(tree, damaged, fs::copy_options::recursive);
    Write(damaged / "AssetBundles/Android/Bundles/ui.ab", "not what the manifest says");
    // A tree whose script list names a script the manifest lacks.
    fs::path unlisted = dir / "unlisted";
    fs::copy(tree, unlisted, fs::copy_options::recursive);
    Write(unlisted / "AssetBundles/LuaManifest.txt", "Init\nui/Login\nui/Extra\n");

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string named;  // the one line names this
    };
    const std::string base = (dir / "base").string();
    const Case cases[] = {
        {"no arguments", {}, ""},
        {"no base", {tree.string()}, ""},
        {"no such tree", {(dir / "missing").string(), base, "--settings", settings.string()}, "missing"},
        {"a folder that is no packed tree",
         {bare.string(), base, "--settings", settings.string()},
         "LuaConfig.xml"},
        {"a manifest without entries",
         {(dir / "bareTree").string(), base, "--settings", settings.string()},
         "ResConfig.xml"},
        {"a bundle that differs from its entry",
         {damaged.string(), base, "--settings", settings.string()},
         "ui.ab"},
        {"a script without an entry", {unlisted.string(), base, "--settings", settings.string()}, "ui/Extra"},
        {"unreadable settings", {tree.string(), base, "--settings", (dir / "none.ini").string()}, "none.ini"},
        {"discovery text a device cannot read",
         {tree.string(), base, "--settings", settings.string(), "--discovery", "hot update on"},
         "hot update on"},
        {"discovery text saying error",
         {tree.string(), base, "--settings", settings.string(), "--discovery", "1;Error;1"},
         "1;Error;1"},
        {"a base that is a file",
         {tree.string(), settings.string(), "--settings", settings.string()},
         "default.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        EXPECT_EQ(RunPublish(c.args), 2);
        EXPECT_LE(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find(c.named), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(base)) << "something was published";
    }
}
