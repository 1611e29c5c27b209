// Layout groups, the layout pass and scroll views from scripts.
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Widgets.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;

// Checks that scripts can configure layout groups, scroll views, masks and texts, and that their
// settings reach the native components. Objects are built in C++, a bound Lua state is then
// created, and scripts find the same objects by name and change them. Results are compared both as
// text returned from Lua and directly on the C++ objects. Where a result depends on per-frame
// work, world.Step runs between the change and the check. Each test disposes its state at the end,
// while its world still exists.
TEST(LayoutApi, ScriptsSetUpAGridAndLayItOut) {
    // The script below adds its layout group by type name, whereas the other tests attach their
    // components from C++, so the widget types are registered first.
    Engine::UI::RegisterWidgetComponents();
    Engine::World world;
    auto& grid = Engine::GameObject::Create("Grid", nullptr, true);
    grid.rectTransform()->SetSizeDelta({300, 300});
    for (int i = 0; i < 4; ++i) Engine::GameObject::Create("Cell" + std::to_string(i), &grid, true);
    auto state = LuaTest::BoundState();
    // A constraintCount of 0 reads back as 1, which gives a single column and so four rows. The
    // padding table names only left and top, and right reads as 0. The rebuild is immediate, so no
    // frame has to pass before the cells are checked.
    EXPECT_EQ(Eval(*state,
                   "local go = Engine.GameObject.Find('Grid') "
                   "local g = go:AddComponent('GridLayoutGroup') "
                   "g.cellSize = Engine.Vector2.New(50, 40) "
                   "g.constraint = Engine.UI.GridLayoutGroup.Constraint.FixedColumnCount "
                   "g.constraintCount = 0 "
                   "g.startCorner = Engine.UI.GridLayoutGroup.Corner.UpperRight "
                   "g.padding = {left = 5, top = 7} "
                   "Engine.UI.LayoutRebuilder.ForceRebuildLayoutImmediate(go.transform) "
                   "local p = g.padding "
                   "return g.constraintCount .. ' ' .. p.left .. ' ' .. p.top .. ' ' .. p.right .. ' ' .. "
                   "Engine.UI.LayoutUtility.GetPreferredHeight(go.transform)"),
              "1 5 7 0 167");  // 7 + 4 rows of 40
    auto* cell = Engine::GameObject::Find("Grid/Cell3")->rectTransform();
    // The fourth cell lies below the top padding and three rows, and the last 20 is half its
    // height down to its centre: -147 in all.
    EXPECT_FLOAT_EQ(cell->anchoredPosition().y, -7 - 3 * 40 - 20);
    // Enumeration tables cannot be extended by scripts; the assignment raises an error.
    EXPECT_NE(ErrorOf(*state, "Engine.UI.GridLayoutGroup.Corner.Middle = 4"), "");
    state->Dispose();
}

TEST(LayoutApi, ScriptsDriveAScrollViewAndItsScrollbar) {
    Engine::World world;
    auto& view = Engine::GameObject::Create("View", nullptr, true);
    view.rectTransform()->SetSizeDelta({100, 100});
    auto& content = Engine::GameObject::Create("Content", &view, true);
    content.rectTransform()->SetSizeDelta({100, 500});
    // With anchors and pivot at the top edge, the content's anchored y is the distance scrolled
    // from the top: 0 at the top and 500 - 100 = 400 at the bottom.
    content.rectTransform()->SetAnchorMin({0.5f, 1});
    content.rectTransform()->SetAnchorMax({0.5f, 1});
    content.rectTransform()->SetPivot({0.5f, 1});
    auto& scroll = view.AddComponent<Engine::UI::ScrollRect>();
    Engine::GameObject::Create("Bar", nullptr, true).AddComponent<Engine::UI::Scrollbar>();
    auto state = LuaTest::BoundState();
    // A normalized position of 1 is the top and 0 the bottom. The value written is read back in
    // the same chunk, before a frame has run.
    EXPECT_EQ(Eval(*state,
                   "local s = Engine.GameObject.Find('View'):GetComponent('ScrollRect') "
                   "s.content = Engine.GameObject.Find('View/Content').transform "
                   "s.movementType = Engine.UI.ScrollRect.MovementType.Clamped "
                   "s.horizontal = false "
                   "s.verticalScrollbar = Engine.GameObject.Find('Bar'):GetComponent('Scrollbar') "
                   "s.verticalNormalizedPosition = 0.25 "
                   "return string.format('%.2f %d %s', s.normalizedPosition.y, s.movementType, "
                   "tostring(s.verticalScrollbar ~= nil))"),
              "0.25 2 true");
    // 0.25 leaves three quarters of the 400 units scrolled: 0.75 * 400 = 300.
    EXPECT_FLOAT_EQ(content.rectTransform()->anchoredPosition().y, 300);
    world.Step(1.0 / 60);
    // The bar has taken over the position 0.25, and its size is the visible share of the content,
    // 100 / 500 = 0.20. Writing the bar's value moves the view within the same chunk, and
    // StopMovement clears the velocity of 30 just set.
    EXPECT_EQ(Eval(*state,
                   "local bar = Engine.GameObject.Find('Bar'):GetComponent('Scrollbar') "
                   "local before = string.format('%.2f %.2f', bar.value, bar.size) "
                   "bar.value = 1 "
                   "local s = Engine.GameObject.Find('View'):GetComponent('ScrollRect') "
                   "s.velocity = Engine.Vector2.New(0, 30) s:StopMovement() "
                   "return before .. ' ' .. string.format('%.2f', s.verticalNormalizedPosition) .. ' ' .. "
                   "s.velocity.y .. ' ' .. bar.direction"),
              "0.25 0.20 1.00 0 0");
    EXPECT_EQ(scroll.content.get(), content.rectTransform());
    // Listeners from scripts hear the scroll view and the bar.
    Eval(*state,
         "heard = {} "
         "local s = Engine.GameObject.Find('View'):GetComponent('ScrollRect') "
         "s.onValueChanged:AddListener(function(v) heard[#heard + 1] = string.format('view %.2f', v.y) end) "
         "s.verticalScrollbar.onValueChanged:AddListener(function(v) "
         "  heard[#heard + 1] = string.format('bar %.2f', v) end) "
         "s.verticalNormalizedPosition = 0.5");
    world.Step(1.0 / 60);
    // The view was at 1 and is set to 0.5. The bar's listener runs before the view's, and each
    // hears the change once, so the two do not keep triggering each other.
    EXPECT_EQ(Eval(*state, "return table.concat(heard, ', ')"), "bar 0.50, view 0.50");
    // A value of the wrong type raises an error when it is assigned.
    EXPECT_NE(ErrorOf(*state, "Engine.GameObject.Find('View'):GetComponent('ScrollRect').content = 5"), "");
    state->Dispose();
}

TEST(LayoutApi, ScriptsReadRealFrameTimeWhileTheGameIsPaused) {
    Engine::World world;
    world.timeScale = 0;
    // The step runs before the Lua state exists, so the times read below come from the engine and
    // not from anything Lua counted. A time scale of 0 stops deltaTime but leaves both unscaled
    // values at 0.25.
    world.Step(0.25);
    auto state = LuaTest::BoundState();
    EXPECT_EQ(Eval(*state,
                   "return Engine.Time.deltaTime .. ' ' .. Engine.Time.unscaledDeltaTime .. ' ' .. "
                   "Engine.Time.unscaledTime"),
              "0 0.25 0.25");
    state->Dispose();
}

TEST(LayoutApi, ScriptsSetBarVisibilityMaskSoftnessAndReadATextsPreferredSize) {
    Engine::World world;
    auto& view = Engine::GameObject::Create("View", nullptr, true);
    view.rectTransform()->SetSizeDelta({100, 100});
    auto& content = Engine::GameObject::Create("Content", &view, true);
    content.rectTransform()->SetSizeDelta({50, 50});
    auto& scroll = view.AddComponent<Engine::UI::ScrollRect>();
    scroll.content = content.rectTransform();
    auto& bar = Engine::GameObject::Create("Bar", &view, true).AddComponent<Engine::UI::Scrollbar>();
    scroll.SetVerticalScrollbar(&bar);
    view.AddComponent<Engine::UI::RectMask2D>();
    auto& label = Engine::GameObject::Create("Label", nullptr, true).AddComponent<Engine::UI::Text>();
    label.text = "abc";
    // A fixed measure makes the text size predictable: "abc" at font size 10 is 3 * 10 wide and 10
    // high. The measure is shared by the whole process, so the previous one is kept and put back
    // at the end.
    Engine::UI::TextMeasure previous = Engine::UI::SetTextMeasure(
        [](std::string_view text, int size, Engine::UI::FontStyle, float) -> Engine::Vector2 {
            return {static_cast<float>(text.size() * size), static_cast<float>(size)};
        });
    auto state = LuaTest::BoundState();
    // The script raises the font size before it reads the preferred size, so the measure must be
    // taken with the new value. A negative spacing is kept as it is.
    EXPECT_EQ(Eval(*state,
                   "local v = Engine.GameObject.Find('View') "
                   "local s = v:GetComponent('ScrollRect') "
                   "s.verticalScrollbarVisibility = Engine.UI.ScrollRect.ScrollbarVisibility.AutoHide "
                   "s.verticalScrollbarSpacing = -3 "
                   "local m = v:GetComponent('RectMask2D') "
                   "m.softness = Engine.Vector2.New(8, 4) "
                   "local t = Engine.GameObject.Find('Label'):GetComponent('Text') "
                   "t.fontSize = 10 "
                   "return string.format('%d %d %d %d %d', s.verticalScrollbarVisibility, "
                   "s.verticalScrollbarSpacing, m.softness.x, t.preferredWidth, t.preferredHeight)"),
              "1 -3 8 30 10");
    // Reading back through Lua alone would not show that the native fields changed, so they are
    // compared here too.
    EXPECT_EQ(scroll.verticalScrollbarVisibility, Engine::UI::ScrollRect::ScrollbarVisibility::AutoHide);
    EXPECT_EQ(view.GetComponent<Engine::UI::RectMask2D>()->softness, (Engine::Vector2{8, 4}));
    world.Step(1.0 / 60);
    EXPECT_FALSE(bar.gameObject().activeSelf());  // the content fits: the bar hides
    // The preferred width is computed, so scripts may read it but not assign it.
    EXPECT_NE(ErrorOf(*state, "Engine.GameObject.Find('Label'):GetComponent('Text').preferredWidth = 3"), "");
    state->Dispose();
    Engine::UI::SetTextMeasure(std::move(previous));
}
