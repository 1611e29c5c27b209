// The carousel and the paged list from scripts: members, lists, their events, and the refused insert.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/ScrollRect.h"
#include "lua/LuaTestSupport.h"
#include "ui/CircleList.h"
#include "ui/CircleListApi.h"
#include "ui/RegularScrollRect.h"

using LuaTest::Eval;

// Drives the two list components through Lua and checks the outcome from both sides, in the
// script's return value and in the C++ object. Each test builds its objects in a fresh world,
// binds only the list APIs it needs to a Lua state, and lets the script find the objects by name.
// The names in the scripts must therefore match those created here. The state is disposed while
// the world still exists.
TEST(CircleListApi, ScriptsAddItemsListenAndAreRefusedAnInsertOutsideTheList) {
    Engine::World world;
    LuaTest::LogCapture logs;
    auto& go = Engine::GameObject::Create("Wheel", nullptr, true);
    auto& list = go.AddComponent<CircleList>();
    for (const char* n : {"a", "b", "c"}) Engine::GameObject::Create(n, nullptr, true);
    auto state = LuaTest::BoundState({Lua::Api::RegisterCircleList});
    // The expected string reads: three items, the one at index 2 now named item0, one onToPlace
    // call, which carried index 0, current index 0, and the first item at y = -300, the negative
    // of RadiusY. No frame is run in between, so with IsAutoMove off the placement has to finish
    // inside SetTargetPosByIndex.
    EXPECT_EQ(
        Eval(*state,
             "local c = Engine.GameObject.Find('Wheel'):GetComponent('CircleList') "
             "c.RadiusY = 300 c.IsAutoMove = false "
             "c:BatchAddItem({Engine.GameObject.Find('a'):GetComponent('RectTransform'), "
             "                Engine.GameObject.Find('b'):GetComponent('RectTransform')}) "
             "c:AddItem(Engine.GameObject.Find('c'):GetComponent('RectTransform')) "
             "placed = {} c.onToPlace:AddListener(function(i) placed[#placed + 1] = i end) "
             "c:SetTargetPosByIndex(0) "
             "local l = c.ItemTransformList "
             "return l.Count .. ' ' .. l[2].gameObject.name .. ' ' .. #placed .. ' ' .. placed[1] .. ' ' .. "
             "c:GetCurIndex() .. ' ' .. string.format('%.1f', l[0].anchoredPosition.y)"),
        "3 item0 1 0 0 -300.0");
    // Index 7 lies beyond the three items. The script must get an error, and the size check below
    // shows that the list was left as it was.
    EXPECT_NE(LuaTest::ErrorOf(*state,
                               "local c = Engine.GameObject.Find('Wheel'):GetComponent('CircleList') "
                               "c:InsertItem(7, Engine.GameObject.Find('a'):GetComponent('RectTransform'))"),
              "");
    EXPECT_EQ(list.ItemTransformList().size(), 3u);
    // With three items, index 5 is out of range too, but here the test looks for a log line naming
    // the method.
    Eval(*state, "Engine.GameObject.Find('Wheel'):GetComponent('CircleList'):SetTargetPosByIndex(5)");
    EXPECT_TRUE(logs.Contains("SetTargetPosByIndex"));
    // A script can also create the event type by itself, and the argument of Invoke reaches the
    // listener.
    EXPECT_EQ(Eval(*state,
                   "local e = Engine.UI.CircleList.DragEvent() local got = -1 "
                   "e:AddListener(function(i) got = i end) e:Invoke(4) return got"),
              "4");
    state->Dispose();
}

TEST(CircleListApi, ScriptsDriveThePagedList) {
    Engine::World world;
    auto& view = Engine::GameObject::Create("Pages", nullptr, true);
    auto* content = Engine::GameObject::Create("Content", &view, true).rectTransform();
    // Both anchors and the pivot sit at the top left, so the size delta is the content's actual
    // size, 1000 by 100, whatever the parent measures.
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({0, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({1000, 100});
    for (int i = 0; i < 10; ++i)
        Engine::GameObject::Create("p" + std::to_string(i), &content->gameObject(), true);
    auto& scroll = view.AddComponent<Engine::UI::ScrollRect>();
    scroll.content = content;
    auto& list = view.AddComponent<RegularScrollRect>();
    list.scale = false;
    auto state = LuaTest::BoundState({Lua::Api::RegisterCircleList, Lua::Api::RegisterRegularScrollRect});
    EXPECT_EQ(Eval(*state,
                   "local r = Engine.GameObject.Find('Pages'):GetComponent('RegularScrollRect') "
                   "r.showNum = 4 r:UpdateItem() r:SetScrollIndex(3, true) "
                   "return r.tranList.Count .. ' ' .. tostring(r.scroll ~= nil) .. ' ' .. r.showNum"),
              "10 true 4");
    EXPECT_EQ(list.curIndex(), 3);
    // Ten pages with four shown leave 10 - 4 = 6 steps of scrolling, so index 3 is 3 / 6 = 0.5 of
    // the way.
    EXPECT_NEAR(scroll.horizontalNormalizedPosition(), 0.5f, 1e-4);
    state->Dispose();
}
