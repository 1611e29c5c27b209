// Engine.PlayerPrefs from scripts: typed values, defaults, and what Save leaves in P.
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"

using LuaTest::Eval;

// Points the application at a fresh directory, writes typed preferences from Lua and saves them.
// It then reloads, so the later C++ read of 1 comes from the file and not from memory.
TEST(PlayerPrefsBinding, ScriptsStoreReadAndSaveTypedValues) {
    LuaTest::TempDir p;
    Engine::Application::Configure(p.path.string(), p.path.string(), p.path.string(),
                                   Engine::RuntimePlatform::Android, false);
    Engine::PlayerPrefs::Reload();
    auto state = LuaTest::BoundState();
    // An absent integer key reads as 0 when no default is passed; with one, the default comes
    // back, here 7.
    EXPECT_EQ(Eval(*state, "return Engine.PlayerPrefs.GetInt('ScreenOrientation')"), "0");
    EXPECT_EQ(Eval(*state, "return Engine.PlayerPrefs.GetInt('missing', 7)"), "7");
    Eval(*state,
         "Engine.PlayerPrefs.SetInt('ingame', 1) Engine.PlayerPrefs.SetString('name', 'Ann') "
         "Engine.PlayerPrefs.SetFloat('volume', 0.5)");
    // Lua's concatenation turns the number into text, and 0.5 is exact in binary, so storing it as
    // a float leaves no stray digits.
    EXPECT_EQ(
        Eval(*state, "return Engine.PlayerPrefs.GetString('name') .. Engine.PlayerPrefs.GetFloat('volume')"),
        "Ann0.5");
    EXPECT_EQ(Eval(*state, "return Engine.PlayerPrefs.Save()"), "true");
    Engine::PlayerPrefs::Reload();  // read back from the file
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("ingame"), 1);
    EXPECT_EQ(
        Eval(*state, "Engine.PlayerPrefs.DeleteKey('ingame') return Engine.PlayerPrefs.HasKey('ingame')"),
        "false");
    state->Dispose();
    Engine::PlayerPrefs::Reload();
}
