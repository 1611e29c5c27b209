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
#include "support/WavFile.h"

namespace fs = std::filesystem;

namespace {
using TestSupport::kPng;

// Each test packs the folder src below its temporary directory and then looks at the result from
// outside, mostly through the readers the device uses. BuildSettings and GlobalDefine are reset
// both before and after, because they are static state shared by the whole process: the command
// test loads a settings file, and neither its values nor those of an earlier test may reach
// another one.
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
        // The refusal test calls this once per case, and without the removal the faulty file of
        // one case would still be there in the next. On the first call there is nothing to remove,
        // which is no error.
        fs::remove_all(dir / "src");
        // Gives the counts the first test expects: two scripts, two bundle folders (UI and sounds)
        // and four assets, namely bg.png, login.prefab, click.wav and table.bytes. The hidden file
        // does not count, nor do the three files of the channel art. A file added here changes
        // those numbers.
        Write("src/scripts/Init.lua", "print('init')");
        Write("src/scripts/UI/Login.lua", "return 'login'");
        Write("src/resources/UI/bg.png", kPng);
        Write("src/resources/UI/panels/login.prefab", R"({"object": {"name": "Login"}})");
        Write("src/resources/UI/.DS_Store", "hidden files stay out");
        Write("src/resources/sounds/click.wav", AudioTest::WavFile(0.1));
        // The length has to be given, because the text starts with a zero byte and would otherwise
        // end before its first character.
        Write("src/resources/sounds/table.bytes", std::string("\0\1\2", 3));
        Write("src/hotfix/hotfixBG.txt", "1|null");
        Write("src/hotfix/TipsLabel.txt", "tip one\ntip two");
        Write("src/hotfix/1.png", kPng);
    }
    App::PackInput Input(const std::string& out = "out") {
        // Tests that call PackContent directly share these values and change only the output
        // folder. The channel family becomes a folder name under hotfixchannel, and the version is
        // what reading a manifest leaves in LoadXmlTools::resVersion.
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
        // Keys are relative paths with forward slashes, so the trees of two different folders can
        // compare equal. Comparing two maps checks names and bytes at once. Only regular files are
        // entered, so an empty folder leaves no trace, and a folder that does not exist makes the
        // iterator throw.
        std::map<std::string, std::string> files;
        for (auto& e : fs::recursive_directory_iterator(dir / folder))
            if (e.is_regular_file())
                files[fs::relative(e.path(), dir / folder).generic_string()] =
                    Engine::ReadWholeFile(e.path().string()).value_or("<unreadable>");
        return files;
    }
};

// A template whose top object shows `sprite` and whose child "Sound" plays `clip` (JSON text of each).
std::string Template(const std::string& sprite, const std::string& clip) {
    // Both arguments go in as raw JSON, so a caller brings the quotes along: R"("bg.png")" gives a
    // string, while a bare 5 gives a number, which one refusal case relies on. The clip sits on a
    // child so that errors have a path to show, such as Cell/Sound.
    return R"({"object": {"name": "Cell", "components": [{"type": "Image", "fields": {"sprite": )" + sprite +
           R"(}}], "children": [{"name": "Sound", "components": [{"type": "AudioSource", "fields": {"clip": )" +
           clip + "}}]}]}}";
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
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
    // Reading a manifest stores its version in this static. It was emptied before the call, so the
    // value must come from this file and not from an earlier read.
    EXPECT_EQ(LoadXmlTools::resVersion, "10002");
    std::vector<std::string> luaNames;
    for (const auto& [name, entry] : lua) luaNames.push_back(name);
    // A script's entry is its path in lower case below lua/, with .bytes added:
    // scripts/UI/Login.lua becomes lua/ui/login.lua.bytes.
    EXPECT_EQ(luaNames, (std::vector<std::string>{"lua/init.lua.bytes", "lua/ui/login.lua.bytes"}));
    XmlMap res = LoadXmlTools::GetXmlInfo((out / "ResConfig.xml").string(), XmlType::Res);
    std::vector<std::string> resNames;
    for (const auto& [name, entry] : res) resNames.push_back(name);
    // A bundle is named after its top folder in lower case, so UI gives ui.ab. The channel art is
    // packed too but is not listed in this manifest.
    EXPECT_EQ(resNames, (std::vector<std::string>{"sounds.ab", "ui.ab"}));

    // Each entry describes its file as served: size, upper-case digest, and the lower-case digest as marker.
    auto check = [](const XmlMap& map, const fs::path& folder, const std::string& suffix) {
        for (const auto& [name, entry] : map) {
            SCOPED_TRACE(name);
            fs::path file = folder / (name + suffix);
            // Inside a lambda a fatal assertion returns from the lambda only: the remaining
            // entries of that map are skipped, but the test goes on.
            ASSERT_TRUE(fs::is_regular_file(file));
            EXPECT_EQ(entry.size, std::to_string(fs::file_size(file)));
            EXPECT_EQ(entry.abMD5, IMD5::GetFileMD5(file.string()));
            EXPECT_EQ(entry.resMD5, Lower(entry.abMD5));
        }
    };
    // Script entries leave out the last .ab, so it is added to find the file: lua/init.lua.bytes
    // is stored as lua/init.lua.bytes.ab. Resource entries already end in .ab and get no suffix.
    check(lua, out / "AssetBundles" / "Android", ".ab");
    check(res, out / "AssetBundles" / "Android" / "Bundles", "");
    // Unlike the XML manifest, this list keeps the case of the source, drops the extension and
    // ends each name with a newline.
    EXPECT_EQ(Engine::ReadWholeFile((out / "AssetBundles" / "LuaManifest.txt").string()), "Init\nUI/Login\n");

    // The resource bundles hold every file below their folder, kind by extension; hidden files stay out.
    auto ui = Engine::AssetBundle::LoadFromFile((out / "AssetBundles/Android/Bundles/ui.ab").string());
    ASSERT_NE(ui, nullptr);
    // Assets go by their bare file name: panels/login.prefab is just login.prefab. This is why the
    // same file name in two folders has to be refused.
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
    // Only the resource assets are in the table, neither scripts nor channel art.
    EXPECT_EQ(table->assets().size(), 4u);
    EXPECT_EQ(*table->BundleOf("login.prefab"), "ui.ab");
    EXPECT_EQ(*table->BundleOf("click.wav"), "sounds.ab");
    // A name the table does not hold gives null, not an empty string.
    EXPECT_EQ(table->BundleOf(".DS_Store"), nullptr);

    // The channel art, in the channel family's folder.
    auto art = Engine::AssetBundle::LoadFromFile((out / "hotfixchannel/ensaro/hotfixtexture.ab").string());
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->LoadAsset("hotfixBG.txt")->text(), "1|null");
    EXPECT_EQ(art->LoadAsset("TipsLabel.txt")->kind(), Engine::AssetKind::Text);
    EXPECT_EQ(art->LoadAllAssets(Engine::AssetKind::Texture).size(), 1u);
}

TEST_F(ContentPacker, TheSameSourceGivesTheSameBytesAndARepackReplacesTheTreeWhole) {
    // Adds a bundle that depends on two others, so the repeat also covers a table with
    // dependencies in it.
    Write("src/assets/cells/cell.template", Template(R"("bg.png")", R"("click.wav")"));
    App::PackContent(Input("a"));
    // Packing into a second folder shows that the output path does not find its way into the
    // packed bytes.
    App::PackContent(Input("b"));
    EXPECT_EQ(Tree("a"), Tree("b"));

    // A source that lost bundle folders and its channel art leaves no stale file behind.
    fs::remove_all(dir / "src" / "resources" / "sounds");
    // Has to go together with the sounds folder: the cell template names click.wav, and a template
    // naming a missing clip is refused.
    fs::remove_all(dir / "src" / "assets");
    fs::remove_all(dir / "src" / "hotfix");
    App::PackContent(Input("a"));
    std::map<std::string, std::string> tree = Tree("a");
    EXPECT_EQ(tree.count("AssetBundles/Android/Bundles/sounds.ab"), 0u);
    EXPECT_EQ(tree.count("AssetBundles/Android/Bundles/cells.ab"), 0u);
    EXPECT_EQ(tree.count("hotfixchannel/ensaro/hotfixtexture.ab"), 0u);
    EXPECT_EQ(tree.count("AssetBundles/Android/Bundles/ui.ab"), 1u);
    // Nothing of the work folders is left beside the tree.
    std::vector<std::string> beside;
    for (auto& e : fs::directory_iterator(dir)) beside.push_back(e.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"a", "b", "src"}));
}

TEST_F(ContentPacker, GivesEachAssetTheKindItsFolderGivesItsExtension) {
    struct Case {
        std::string file;  // below src
        std::string content;
        Engine::AssetKind kind;
    };
    using K = Engine::AssetKind;
    const std::string json = R"({"object": {"name": "X"}})";
    // The same extension can mean different things in the two folders: .template is an object
    // template below assets but plain bytes below resources, and .prefab is the other way round.
    // Upper-case extensions count as well, as B.PNG shows. All rows are packed together with the
    // usual sources, so every file name must be unique, and files of a checked kind need content
    // that passes the check.
    const Case cases[] = {
        {"assets/misc/a.png", kPng, K::Texture},
        {"assets/misc/B.PNG", kPng, K::Texture},
        {"assets/misc/c.wav", AudioTest::WavFile(0.05), K::AudioClip},
        // A tenth of a second of Ogg Vorbis (22050 Hz mono): decodes, so it packs.
        {"assets/misc/c2.ogg", Engine::ReadWholeFile(VANTRA_SOURCE_DIR "/tests/app/data/tone.ogg").value(),
         K::AudioClip},
        {"assets/misc/d.template", json, K::ObjectTemplate},
        {"assets/misc/e.material", R"({"shader": "UI/Default"})", K::Material},
        {"assets/misc/f.txt", "text", K::Text},
        {"assets/misc/g.json", "{}", K::Text},
        {"assets/misc/h.bytes", std::string("\0\1", 2), K::Bytes},
        {"assets/misc/i.prefab", json, K::Bytes},  // the older folder's names mean nothing here
        {"assets/misc/j.mat", "{}", K::Bytes},
        {"assets/misc/k.xml", "<x/>", K::Bytes},
        {"assets/misc/l", "no extension", K::Bytes},
        {"resources/old/m.prefab", json, K::ObjectTemplate},
        {"resources/old/n.mat", "{}", K::Material},
        {"resources/old/o.xml", "<x/>", K::Text},
        {"resources/old/p.template", json, K::Bytes},
    };
    for (const Case& c : cases) Write("src/" + c.file, c.content);
    App::PackContent(Input());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The last folder decides the bundle: the files lie in assets/misc or in resources/old.
        std::string bundle = c.file.starts_with("assets/") ? "misc.ab" : "old.ab";
        auto b =
            Engine::AssetBundle::LoadFromFile((dir / "out/AssetBundles/Android/Bundles" / bundle).string());
        ASSERT_NE(b, nullptr);
        std::string name = fs::path(c.file).filename().string();
        ASSERT_NE(b->LoadAsset(name), nullptr);
        EXPECT_EQ(b->LoadAsset(name)->kind(), c.kind);
        // The content must come back byte for byte for every kind, pictures and sound included.
        EXPECT_EQ(b->LoadAsset(name)->text(), c.content);
    }
}

TEST_F(ContentPacker, ATemplateNamingAssetsMakesItsBundleNeedTheirBundles) {
    // The sprite and the clip live in the two bundles of the older folder; the cell's own icon beside it.
    Write("src/assets/cells/cell.template", Template(R"("bg.png")", R"("click.wav")"));
    // Its picture is in the same bundle, so this template must add no dependency.
    Write("src/assets/cells/icon.template", Template(R"("icon.png")", R"("")"));
    Write("src/assets/cells/icon.png", kPng);
    App::PackContent(Input());
    std::string error;
    auto table =
        Engine::ResourceTable::LoadFromFile((dir / "out/AssetBundles/ResManifest.bin").string(), &error);
    ASSERT_TRUE(table) << error;
    // An entry appears only once a dependency is pushed, so bundles that need nothing stay out of
    // the map. The single expected entry therefore also says that ui.ab and sounds.ab need no
    // others, and that cells.ab does not list itself.
    std::map<std::string, std::vector<std::string>> needs;
    for (size_t b = 0; b < table->bundles().size(); ++b) {
        SCOPED_TRACE(table->bundles()[b]);
        // Dependencies are stored as positions in the bundle list and are turned into names here.
        // The expected order is sounds.ab before ui.ab, although the template names the picture
        // first.
        for (uint32_t d : table->dependencies()[b]) needs[table->bundles()[b]].push_back(table->bundles()[d]);
        // Each bundle's digest is its file's, as the resource manifest gives it.
        fs::path file = dir / "out/AssetBundles/Android/Bundles" / table->bundles()[b];
        EXPECT_EQ(table->md5s()[b], Lower(IMD5::GetFileMD5(file.string())));
    }
    EXPECT_EQ(needs, (std::map<std::string, std::vector<std::string>>{{"cells.ab", {"sounds.ab", "ui.ab"}}}));
    XmlMap res = LoadXmlTools::GetXmlInfo((dir / "out/ResConfig.xml").string(), XmlType::Res);
    EXPECT_NE(res.Find("cells.ab"), nullptr);
    EXPECT_EQ(*table->BundleOf("cell.template"), "cells.ab");
}

TEST_F(ContentPacker, RefusesNamingTheFileAndLeavesTheEarlierTreeAsItWas) {
    App::PackContent(Input());
    // Taken once, before any case, so every refusal is measured against the same first tree.
    const std::map<std::string, std::string> before = Tree("out");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // added below src
        std::vector<std::string> named;                          // the error names each
    };
    // Several cases are clashes that appear only after names are converted. UI/Login.lua and
    // ui/login.lua both give lua/ui/login.lua.bytes, and assets/ui and resources/UI both give
    // ui.ab. A dot in a script name counts as a folder step, so Init.x.lua meets Init/x.lua. For a
    // field in a template the error must give the object path and the field, such as Cell/Sound:
    // AudioSource.clip. The cut clip keeps 30 bytes, fewer than the 44 of a usual WAV header.
    const Case cases[] = {
        {"a script name with a space", {{"scripts/my script.lua", ""}}, {"my script.lua"}},
        {"a script name outside ASCII", {{"scripts/ui/登录.lua", ""}}, {"登录.lua"}},
        {"a script name that climbs out by its dots", {{"scripts/..x.lua", ""}}, {"..x.lua"}},
        {"two scripts that differ in case", {{"scripts/ui/login.lua", ""}}, {"scripts/ui/login.lua"}},
        {"a module dot that meets a folder",
         {{"scripts/Init.x.lua", ""}, {"scripts/Init/x.lua", ""}},
         {"Init"}},
        {"a bundle folder with a space", {{"resources/UI Art/a.txt", ""}}, {"UI Art"}},
        {"an assets folder with a space", {{"assets/UI Art/a.txt", ""}}, {"assets/UI Art"}},
        {"two bundle folders that differ in case", {{"resources/ui/a.txt", ""}}, {"resources/ui"}},
        {"one bundle from assets and resources", {{"assets/ui/a.txt", ""}}, {"assets/ui", "resources/UI"}},
        {"one asset name in two bundles",
         {{"resources/sounds/bg.png", kPng}},
         {"sounds/bg.png", "UI/bg.png"}},
        {"one asset name in assets and resources",
         {{"assets/cells/deep/bg.png", kPng}},
         {"assets/cells/deep/bg.png", "resources/UI/bg.png"}},
        {"one asset name twice in one assets folder",
         {{"assets/cells/a/x.txt", ""}, {"assets/cells/b/x.txt", ""}},
         {"cells/a/x.txt", "cells/b/x.txt"}},
        {"a loose resource file", {{"resources/loose.txt", ""}}, {"loose.txt"}},
        {"a loose assets file", {{"assets/loose.txt", ""}}, {"assets/loose.txt"}},
        {"a picture that is no PNG", {{"resources/UI/broken.png", "not a png"}}, {"broken.png"}},
        {"a template that is no JSON", {{"resources/UI/broken.prefab", "{"}}, {"broken.prefab"}},
        {"a template that is no template document",
         {{"assets/cells/list.template", "[1]"}},
         {"list.template"}},
        {"a material that is no JSON", {{"assets/cells/glow.material", "glow"}}, {"glow.material"}},
        {"a clip field naming no asset",
         {{"assets/cells/cell.template", Template(R"("bg.png")", R"("missing.wav")")}},
         {"cell.template", "Cell/Sound: AudioSource.clip", "missing.wav"}},
        {"a sprite field naming no asset",
         {{"assets/cells/cell.template", Template(R"("nothing.png")", R"("")")}},
         {"cell.template", "Cell: Image.sprite", "nothing.png"}},
        {"a sprite field naming a clip",
         {{"assets/cells/cell.template", Template(R"("click.wav")", R"("")")}},
         {"cell.template", "Image.sprite", "click.wav", "reads kind texture"}},
        {"a rig field naming no asset",
         {{"assets/cells/rig.template",
           R"({"object": {"name": "Tap", "components": [{"type": "RigGraphic", "fields": {"rigData": "none.rig.json"}}]}})"}},
         {"rig.template", "Tap: RigGraphic.rigData", "none.rig.json"}},
        {"a clip field that is no name",
         {{"assets/cells/cell.template", Template(R"("bg.png")", "5")}},
         {"cell.template", "AudioSource.clip"}},
        {"a WAV file that does not decode", {{"assets/sfx/bad.wav", "RIFF....WAVE"}}, {"assets/sfx/bad.wav"}},
        {"an Ogg file that does not decode", {{"assets/sfx/bad.ogg", "OggS and no more"}}, {"bad.ogg"}},
        {"a resources clip that does not decode",
         {{"resources/sounds/cut.wav", AudioTest::WavFile(0.1).substr(0, 30)}},
         {"cut.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSources();
        for (const auto& [file, content] : c.files) Write("src/" + file, content);
        // The message itself is checked, so catching by hand replaces EXPECT_THROW. The failure
        // after the call is reached only when packing went through, and an exception of a type
        // other than runtime_error leaves the test.
        try {
            App::PackContent(Input());
            ADD_FAILURE() << "packed";
        } catch (const std::runtime_error& e) {
            for (const std::string& named : c.named)
                EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << named << ": " << e.what();
        }
        // Stands after the try block, so the tree is compared for every case, whether or not the
        // message was right.
        EXPECT_EQ(Tree("out"), before);
    }
    // The last case's broken clip is still in the source, so the sources are written afresh before
    // the final pack.
    WriteSources();
    // With every fault gone, the source packs again.
    EXPECT_NO_THROW(App::PackContent(Input()));
}

TEST_F(ContentPacker, RefusesAnOutputFolderHoldingSomethingElse) {
    // A folder with a file that no pack wrote. Repacking over an earlier pack is allowed, as other
    // tests show, so the refusal must come from the foreign content and not from the folder being
    // there.
    Write("other/notes.txt", "mine");
    try {
        App::PackContent(Input("other"));
        ADD_FAILURE() << "packed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("other"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Tree("other"), (std::map<std::string, std::string>{{"notes.txt", "mine"}}));
    // A folder that exists but is empty holds nothing to lose and is accepted.
    fs::create_directories(dir / "empty");
    EXPECT_NO_THROW(App::PackContent(Input("empty")));
}

TEST_F(ContentPacker, CommandReadsTheChannelFamilyAndVersionFromTheSettings) {
    // Family, version and key all differ from those in Input, so matching results can come only
    // from this file.
    Write("settings.ini", "[build]\nchannel = tolmar\nresVersion = 20001\n[credentials]\nscriptXorKey = 7\n");
    CLI::App cli;
    App::Action selected;
    // Parsing only fills selected with the action to run, and nothing is packed until it is called
    // further down. It is empty until then, which the assertion after the parse relies on.
    App::AddPackCommand(cli, selected);
    std::vector<std::string> args = {"vantra",
                                     "pack",
                                     (dir / "src").string(),
                                     (dir / "out").string(),
                                     "--settings",
                                     (dir / "settings.ini").string()};
    // These pointers lead into the strings of args, so args must be complete before the loop and
    // stay unchanged until parse is done.
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    cli.parse(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(selected);
    // Keeps the command's own output out of the test log. The capture lasts until it is fetched,
    // so the second call is needed although its text is dropped.
    testing::internal::CaptureStdout();
    EXPECT_EQ(selected(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / "hotfixchannel" / "tolmar" / "hotfixtexture.ab"));
    // Called only for its effect on resVersion, so the returned map is ignored.
    LoadXmlTools::GetXmlInfo((dir / "out" / "ResConfig.xml").string(), XmlType::Res);
    EXPECT_EQ(LoadXmlTools::resVersion, "20001");
    // The scripts carry the settings' key: XORed back with 7 they open.
    std::string bytes =
        Engine::ReadWholeFile((dir / "out/AssetBundles/Android/lua/init.lua.bytes.ab").string()).value();
    // XOR undoes itself: with key 7 the byte 0x41 is stored as 0x46, and 0x46 ^ 7 gives 0x41
    // again. The key covers every byte, so the whole file is converted before it is opened.
    for (char& c : bytes) c = static_cast<char>(c ^ 7);
    EXPECT_NE(Engine::AssetBundle::LoadFromMemory(bytes), nullptr);
}

TEST_F(ContentPacker, PacksTheDemo) {
    App::PackInput in = Input();
    // Only the source changes. The output still goes to the temporary directory, so the demo
    // folder is not written to.
    in.src = std::string(VANTRA_SOURCE_DIR) + "/demo";
    App::PackSummary summary = App::PackContent(in);
    // A lower bound, so the demo may gain bundle folders without breaking the test.
    EXPECT_GE(summary.resourceBundles, 2u);
    std::string error;
    auto table =
        Engine::ResourceTable::LoadFromFile((dir / "out/AssetBundles/ResManifest.bin").string(), &error);
    ASSERT_TRUE(table) << error;
    // What the demo's scene and scripts name, each in the bundle of its top folder.
    for (const auto& [asset, bundle] : std::map<std::string, std::string>{
             {"click.wav", "audio.ab"}, {"music.wav", "audio.ab"}, {"welcome.txt", "ui.ab"}}) {
        SCOPED_TRACE(asset);
        // Fatal, because the next line dereferences the result.
        ASSERT_NE(table->BundleOf(asset), nullptr);
        EXPECT_EQ(*table->BundleOf(asset), bundle);
    }
    auto audio =
        Engine::AssetBundle::LoadFromFile((dir / "out/AssetBundles/Android/Bundles/audio.ab").string());
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->LoadAsset("music.wav")->kind(), Engine::AssetKind::AudioClip);
    // The emoji table rides in the package root, byte for byte, and no manifest lists it.
    EXPECT_EQ(Engine::ReadWholeFile((dir / "out/emoji.txt").string()),
              Engine::ReadWholeFile(std::string(VANTRA_SOURCE_DIR) + "/demo/emoji.txt"));
    EXPECT_EQ(Engine::ReadWholeFile((dir / "out/ResConfig.xml").string()).value_or("").find("emoji"),
              std::string::npos);
}
