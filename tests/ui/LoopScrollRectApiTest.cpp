// The recycling list from scripts: the update callback with cell and index, counts and refills, the text
// source objectsToFill makes, cell sources, the drag event with its pointer data, and the enumerations.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Widgets.h"
#include "lua/LuaTestSupport.h"
#include "ui/LoopScrollRect.h"
#include "ui/LoopScrollRectApi.h"

using LuaTest::Eval;

namespace {

// Runs a LoopScrollRect from Lua and compares what the script sees with the C++ object. SetUp
// builds a 300 by 500 view over 300 by 100 rows, binds the list API to a new Lua state and leaves
// the component in the Lua global "list", which the tests use. Scripts set a callback, a count or
// a source and then refill, and the cells are filled within that call, so no test steps the world.
// Most checks rest on the live window: ceil(500 / 100) + 2 = 7 cells, or fewer when the count is
// smaller.
struct LoopListApi : ::testing::Test {
    Engine::World world;
    Engine::GameObject& view = Engine::GameObject::Create("List", nullptr, true);
    Engine::RectTransform* content = Engine::GameObject::Create("Content", &view, true).rectTransform();
    Engine::GameObject& prefab = Engine::GameObject::Create("Row", &view, true);
    LoopScrollRect* list = nullptr;
    std::shared_ptr<Lua::LuaState> state;

    void SetUp() override {
        // Needed for the template's Text label, which has to be copied along with each cell.
        Engine::UI::RegisterWidgetComponents();
        view.rectTransform()->SetSizeDelta({300, 500});
        // Stretched across the view and pinned to its top edge, so with a zero size delta the
        // width follows the view's 300, while the list sets the height from its rows.
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({0, 0});
        prefab.rectTransform()->SetSizeDelta({300, 100});
        Engine::GameObject::Create("Label", &prefab, true).AddComponent<Engine::UI::Text>();
        // The template lives in the scene under the view, so it is switched off to keep it from
        // showing as a row of its own.
        prefab.SetActive(false);
        list = &view.AddComponent<LoopScrollRect>();
        list->content = content;
        list->horizontal = false;
        // A new list already owns a prefab source, so only the template has to be filled in.
        list->prefabSource->prefab = &prefab;
        state = LuaTest::BoundState({Lua::Api::RegisterLoopScrollRect});
        Eval(*state, "list = Engine.GameObject.Find('List'):GetComponent('LoopScrollRect')");
    }
    // Runs before the fixture's members are destroyed, so the Lua state is disposed of while the
    // list and the world still exist.
    void TearDown() override { state->Dispose(); }
};

}  // namespace

TEST_F(LoopListApi, ScriptsFillCellsAsTheyComeIntoView) {
    LuaTest::LogCapture logs;  // a failing callback is logged, not raised
    // RefillCells(10) calls the function once for each of the seven live cells, giving 10 to 16 in
    // order. The count stays 100, and the cell size is the template's.
    EXPECT_EQ(
        Eval(*state,
             "seen = {} "
             "list:RegUpdateItem(Engine.UI.LoopScrollRect.OnUpdateItem(function(cell, i) "
             "  cell.gameObject.name = 'row ' .. i "
             "  seen[#seen + 1] = i end)) "
             "list.totalCount = 100 list:RefillCells(10) "
             "local size = list:GetCellSize() "
             "return table.concat(seen, ',') .. ' ' .. list.totalCount .. ' ' .. size.x .. 'x' .. size.y .. "
             "' ' .. tostring(list.isDragging) .. ' ' .. tostring(list.onUpdateItem ~= nil)"),
        "10,11,12,13,14,15,16 100 300x100 false true");
    EXPECT_TRUE(logs.lines.empty());
    EXPECT_EQ(list->firstLiveIndex(), 10);
    // Slot 2 of the live cells is index 10 + 2 = 12, and its name is the one the Lua callback gave
    // it.
    EXPECT_EQ(list->liveCells()[2]->name(), "row 12");
    // The function read back calls what the list holds.
    Eval(*state, "list.onUpdateItem(list.content, 77)");
    EXPECT_EQ(Eval(*state, "return seen[#seen]"), "77");
    Eval(*state, "list:SrollToCell(99, 0) list.onUpdateItem = nil");
    EXPECT_FALSE(list->onUpdateItem);
    // Cell 99 cannot reach the top: 100 rows make 10000 units, so the offset stops at 9500, where
    // row 95 is the topmost. The window still holds seven cells, so it starts at 100 - 7 = 93.
    EXPECT_EQ(list->firstLiveIndex(), 93);
}

TEST_F(LoopListApi, ObjectsToFillShowsEachValueAsTextAndSetsTheCount) {
    // The assignment alone sets the count and fills the cells, with no RefillCells call. Three
    // values are fewer than the seven-cell window, so three cells are live.
    Eval(*state, "list.objectsToFill = {'x', 5, true}");
    EXPECT_EQ(list->totalCount, 3);
    ASSERT_EQ(list->liveCells().size(), 3u);
    std::string texts;
    for (auto& cell : list->liveCells())
        texts += cell->GetComponentInChildren<Engine::UI::Text>()->text + ";";
    EXPECT_EQ(texts, "x;5;true;");
    EXPECT_EQ(Eval(*state, "return tostring(list.dataSource ~= nil)"), "true");
    // A value that is not a table raises a Lua error to the script.
    EXPECT_NE(LuaTest::ErrorOf(*state, "list.objectsToFill = 3"), "");
    Eval(*state, "list.dataSource = nil");
    EXPECT_EQ(list->dataSource, nullptr);
}

TEST_F(LoopListApi, ScriptsGiveTheListANewCellSource) {
    Engine::GameObject& other = Engine::GameObject::Create("Wide", &view, true);
    other.rectTransform()->SetSizeDelta({300, 250});
    // After the refill the cell size comes from the new source's template, 250 high, and no longer
    // from the 100 of the first one.
    EXPECT_EQ(Eval(*state,
                   "list.prefabSource = Engine.UI.LoopScrollPrefabSource.New(Engine.GameObject.Find('Wide')) "
                   "list.totalCount = 10 list:RefillCells(0) "
                   "return list.prefabSource.prefab.name .. ' ' .. list:GetCellSize().y"),
              "Wide 250");
    EXPECT_EQ(list->liveCells().size(), 4u);  // ceil(500 / 250) + 2 rows
    Eval(*state, "list.prefabSource = nil");
    EXPECT_EQ(list->prefabSource, nullptr);
}

TEST_F(LoopListApi, DragEventsReachScriptsWithThePointerData) {
    Eval(*state,
         "got = {} "
         "list.onBeginDrag:AddListener(function(d) got[#got + 1] = 'begin' .. d.pointerId end) "
         "list.onEndDrag:AddListener(function(d) got[#got + 1] = 'end' .. d.pointerId end)");
    // The count is set without a refill, so there are no cells here: the drag events do not depend
    // on them.
    list->totalCount = 10;
    Engine::EventSystems::PointerEventData data{nullptr};
    data.pointerId = 4;
    // The handlers are called directly, without an event system. Each listener receives the
    // pointer data, so the id 4 turns up in both recorded strings.
    list->OnBeginDrag(data);
    EXPECT_EQ(Eval(*state, "return tostring(list.isDragging)"), "true");
    list->OnEndDrag(data);
    EXPECT_EQ(Eval(*state, "return table.concat(got, ' ')"), "begin4 end4");
    // An event made by a script shares its metatable with the list's own onDrag, so both are the
    // same bound type and take listeners the same way.
    EXPECT_EQ(Eval(*state,
                   "local e = Engine.UI.LoopScrollRect.ScrollRectDragEvent.New() "
                   "e:AddListener(function(d) end) "
                   "return e.listenerCount .. ' ' .. tostring(getmetatable(e) == getmetatable(list.onDrag))"),
              "1 true");
}

TEST_F(LoopListApi, EnumerationsAndTheScrollViewMembersAreTheList) {
    // Enumeration values reach Lua as plain numbers, so AutoHide joins the string as 1 and Clamped
    // as 2. The two -1 values are the layout priority and the minimum width, and the final 0 is
    // the length of the empty separators list.
    EXPECT_EQ(Eval(*state,
                   "list.verticalScrollbarVisibility = Engine.UI.LoopScrollRect.ScrollbarVisibility.AutoHide "
                   "list.movementType = Engine.UI.LoopScrollRect.MovementType.Clamped "
                   "list.rubberScale = 0.5 list.reverseDirection = true "
                   "return list.verticalScrollbarVisibility .. ' ' .. list.movementType .. ' ' .. "
                   "list.rubberScale .. ' ' .. list.layoutPriority .. ' ' .. list.minWidth .. ' ' .. "
                   "tostring(list:IsActive()) .. ' ' .. #list.separators"),
              "1 2 0.5 -1 -1 true 0");
    // The same settings read from the C++ side, which shows that the script wrote to the component
    // itself and not to a copy.
    EXPECT_EQ(list->verticalScrollbarVisibility, LoopScrollRect::ScrollbarVisibility::AutoHide);
    EXPECT_EQ(list->movementType, Engine::UI::ScrollRect::MovementType::Clamped);
    EXPECT_TRUE(list->reverseDirection);
    EXPECT_FLOAT_EQ(list->rubberScale(), 0.5f);
}
