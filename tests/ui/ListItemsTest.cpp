// The list entry's click callback and the notification dot, from C++ and from scripts.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "lua/LuaTestSupport.h"
#include "ui/ListItemsApi.h"
#include "ui/RedDot.h"
#include "ui/ScrollRectItem.h"

using Engine::GameObject;
using LuaTest::Eval;

namespace {

// Presses a Button and follows the click through ScrollRectItem to its callback, then checks that
// a RedDot's trigger ids can be read and replaced from Lua. The fixture puts the button and the
// item on one object, and SetUp links them before any frame runs. The item subscribes to the
// button during a frame, so a test steps the world before it expects a press to arrive. Problems
// surface as log lines, not exceptions, so the tests count what the log capture holds.
struct ListItemTest : ::testing::Test {
    LuaTest::LogCapture log;
    Engine::World world;
    GameObject& go = GameObject::Create("Item", nullptr, true);
    Engine::UI::Button& button = go.AddComponent<Engine::UI::Button>();
    ScrollRectItem& item = go.AddComponent<ScrollRectItem>();
    void SetUp() override { item.itemBtn = &button; }
};

}  // namespace

TEST_F(ListItemTest, AFreshItemTakesClicksSilentlyFromItsFirstFrameOn) {
    button.Press();  // not subscribed before its first frame
    world.Step(0.02);
    int clicks = 0;
    button.Press();
    EXPECT_EQ(log.Count("onItemClick is empty delegate"), 0);
    item.RegOnClick([&] { ++clicks; });
    button.Press();
    EXPECT_EQ(clicks, 1);
    item.SetEnabled(false);  // never unsubscribed
    button.Press();
    EXPECT_EQ(clicks, 2);
    // An explicit null is not the same as a callback that was never registered: the fresh item's
    // press above logged nothing, while this one logs one line.
    item.RegOnClick(nullptr);
    button.Press();
    EXPECT_EQ(log.Count("onItemClick is empty delegate"), 1);
}

TEST_F(ListItemTest, WithoutItsButtonOneErrorLineAndNothingThrown) {
    item.itemBtn = nullptr;
    // Two frames, yet one log line in total: the missing button is not reported again each frame.
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_TRUE(log.Contains("has no itemBtn"));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(ListItemTest, ScriptsRegisterReadAndClearTheCallback) {
    world.Step(0.02);
    auto state = LuaTest::BoundState({Lua::Api::RegisterListItems});
    Eval(*state,
         "item = Engine.GameObject.Find('Item'):GetComponent('ScrollRectItem') clicks = 0 "
         "item:RegOnClick(ScrollRectItem.VoidDelegate(function() clicks = clicks + 1 end))");
    // The press brings clicks to 1. Calling the delegate read back from onItemClick brings it to
    // 2, so both routes reach the same Lua function.
    button.Press();
    EXPECT_EQ(Eval(*state, "item.onItemClick() return clicks"), "2");
    EXPECT_EQ(Eval(*state,
                   "return tostring(item.itemBtn == Engine.GameObject.Find('Item'):GetComponent('Button'))"),
              "true");
    // Assigning nil acts like RegOnClick(nullptr): the property reads back as nil and the next
    // press logs the empty delegate.
    Eval(*state, "item.onItemClick = nil");
    EXPECT_EQ(Eval(*state, "return tostring(item.onItemClick)"), "nil");
    button.Press();
    EXPECT_EQ(log.Count("onItemClick is empty delegate"), 1);
    state->Dispose();
}

TEST(RedDot, TriggerIdsAreALiveViewForScripts) {
    Engine::World world;
    auto& dot = GameObject::Create("Dot").AddComponent<RedDot>();
    dot.rootName = "main";
    dot.dotName = "mail";
    dot.parentName = "home";
    dot.SetTriggerIds({3, 4});
    auto state = LuaTest::BoundState({Lua::Api::RegisterListItems});
    EXPECT_EQ(Eval(*state,
                   "dot = Engine.GameObject.Find('Dot'):GetComponent('RedDot') ids = dot:GetTriggerIds() "
                   "return dot:GetRootName() .. dot:GetName() .. dot:GetParentName() .. ids.Count .. ids[1]"),
              "mainmailhome24");
    Eval(*state, "dot.triggerIds = {7, 8, 9}");
    EXPECT_EQ(Eval(*state, "return ids.Count .. ids[0]"), "37");  // the view taken before sees the write
    EXPECT_EQ(*dot.GetTriggerIds(), (std::vector<int32_t>{7, 8, 9}));
    // A wrong element refuses the whole assignment. The size stays 3, so the valid 1 before the
    // 'x' was not stored on its own.
    EXPECT_NE(LuaTest::ErrorOf(*state, "dot.triggerIds = {1, 'x'}"), "");
    EXPECT_EQ(dot.GetTriggerIds()->size(), 3u);
    state->Dispose();
}
