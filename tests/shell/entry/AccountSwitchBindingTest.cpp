// AccountSwitchManager for scripts: the entry library's script face.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "lua/LuaTestSupport.h"
#include "shell/SwitchAccUIBehavior.h"
#include "shell/entry/AccountSwitchManager.h"
#include "shell/entry/AccountSwitchManagerApi.h"

using LuaTest::Eval;

// The script finds the component by object name and type name, as game scripts would, and the C++
// side then checks the effect.
TEST(AccountSwitchBinding, ScriptsReachBothFlowsAndSetTheRestartScreen) {
    LuaTest::LogCapture log;
    Engine::World world;
    auto& manager = Engine::GameObject::Create("Switch").AddComponent<AccountSwitchManager>();
    auto& screen = Engine::GameObject::Create("Screen").AddComponent<SwitchAccUIBehavior>();
    auto state = LuaTest::BoundState({Lua::Api::RegisterEntry});
    // A reference that has not been set reads as nil in the script, not as an error.
    EXPECT_EQ(
        Eval(*state,
             "local m = Engine.GameObject.Find('Switch'):GetComponent('AccountSwitchManager') "
             "return type(m.SwitchAccount) .. ' ' .. type(m.SwitchHotFixStart) .. ' ' .. tostring(m.ui)"),
        "function function nil");
    Eval(*state,
         "Engine.GameObject.Find('Switch'):GetComponent('AccountSwitchManager').ui = "
         "Engine.GameObject.Find('Screen'):GetComponent('SwitchAccUIBehavior')");
    // The script's assignment reached the C++ field itself: it holds the very component created
    // above, not a copy.
    EXPECT_EQ(manager.ui.get(), &screen);
    // Scripts get no constructor; they can only look up an existing component.
    EXPECT_EQ(Eval(*state, "return AccountSwitchManager.New"), "nil");
    state->Dispose();
}
