// The Lua bootstrap with real script bundles: manifest rules, the P-before-S fallback, the first start.
#include "BootstrapFixture.h"

namespace {

using BootstrapTest::Bootstrap;

TEST_F(Bootstrap, ACrLfManifestLoadsEveryListedBundleOnceAndStartRuns) {
    // The manifest lies in P and the bundles in S, so the fallback from P to S works for each file
    // separately.
    WriteManifest("P", "Init\r\nui/Login\r\n");
    WriteBundle("S", "Init", "login = require('ui.Login') function Start() print('started') end");
    WriteBundle("S", "ui/Login", "return { title = 'Login' }");
    int frames = RunUntilStarted();
    ASSERT_GT(frames, 0);
    EXPECT_GE(frames, 8);  // nine frames, counting the one the start task began in
    // The text is split at every \r and every \n, so each \r\n leaves an empty entry and the end
    // of the text one more: five entries for two names. The empty ones load nothing, as the bundle
    // count of 2 shows.
    EXPECT_EQ(LuaComponent::luaFiles(), (std::vector<std::string>{"Init", "", "ui/Login", "", ""}));
    EXPECT_EQ(Lua::LuaFileUtils::Instance().bundleCount(), 2u);
    EXPECT_EQ(LuaTest::Eval(*LuaComponent::luaState(), "return login.title"), "Login");
    EXPECT_EQ(screen->label, "游戏启动");
    EXPECT_EQ(screen->max, 1);
    EXPECT_EQ(screen->progress, (std::vector<float>{0, 0.1f, 0.2f, 0.8f, 1.0f}));
}

TEST_F(Bootstrap, KeysKeepTheirCapitalsWhileTheirFilesAreLowerCase) {
    WriteManifest("S", "Init\nui/Login\n");
    // Both spellings lead to the same lower-case file on disk, but require looks up the key as the
    // manifest wrote it, so only 'ui.Login' is found.
    WriteBundle("S", "Init",
                "upperOk = pcall(require, 'ui.Login') lowerOk = pcall(require, 'ui.login') "
                "function Start() print('started') end");
    WriteBundle("S", "ui/Login", "return true");
    EXPECT_TRUE(std::filesystem::exists(root.path / "S/AssetBundles/Android/lua/ui/login.lua.bytes.ab"));
    ASSERT_GT(RunUntilStarted(), 0);
    EXPECT_TRUE(Lua::LuaFileUtils::Instance().HasBundle("ui/Login"));
    EXPECT_EQ(Global("upperOk"), "true");
    EXPECT_EQ(Global("lowerOk"), "false");
}

TEST_F(Bootstrap, AKeyWithADotIsReadFromItsSlashFileButNeverFound) {
    // The bundle is registered under "cfg.data", while require turns dots into slashes, as
    // 'ui.Login' finding "ui/Login" shows. The lookup thus asks for "cfg/data" and fails although
    // the bundle is loaded.
    WriteManifest("S", "Init\ncfg.data\n");
    WriteBundle("S", "Init", "found = pcall(require, 'cfg.data') function Start() print('started') end");
    WriteBundle("S", "cfg.data", "return 1");
    EXPECT_TRUE(std::filesystem::exists(root.path / "S/AssetBundles/Android/lua/cfg/data.lua.bytes.ab"));
    ASSERT_GT(RunUntilStarted(), 0);
    EXPECT_TRUE(Lua::LuaFileUtils::Instance().HasBundle("cfg.data"));
    EXPECT_EQ(Global("found"), "false");
}

TEST_F(Bootstrap, ABundleInBothFoldersIsReadFromP) {
    // The two copies differ only in the value of where, which tells the test which folder was
    // read.
    WriteManifest("S", "Init\n");
    WriteBundle("S", "Init", "where = 'S' function Start() print('started') end");
    WriteBundle("P", "Init", "where = 'P' function Start() print('started') end");
    ASSERT_GT(RunUntilStarted(), 0);
    EXPECT_EQ(Global("where"), "P");
    // Scripts open script bundles the same way.
    EXPECT_EQ(
        LuaTest::Eval(
            *LuaComponent::luaState(),
            "return IResourcesManager.LoadLuaCode('init.lua.bytes.ab'):LoadAsset('Init.lua.bytes').text"),
        "where = 'P' function Start() print('started') end");
    // A bundle found in neither folder gives nil and no error, so a script can test for it.
    EXPECT_EQ(
        LuaTest::Eval(*LuaComponent::luaState(), "return IResourcesManager.LoadLuaCode('none.lua.bytes.ab')"),
        "nil");
}

// Without a manifest the list holds one empty entry and no bundle is loaded. Twelve frames are
// more than a normal start needs, so the missing "started" is not just a matter of waiting longer.
TEST_F(Bootstrap, AMissingManifestStartsNothing) {
    main->StartCoroutine(component->LoadStart());
    for (int i = 0; i < 12; ++i) world.Step(0.02);
    EXPECT_EQ(LuaComponent::luaFiles(), (std::vector<std::string>{""}));
    EXPECT_TRUE(log.Contains("cannot open Init.lua"));
    EXPECT_EQ(log.Count("started"), 0);
}

}  // namespace
