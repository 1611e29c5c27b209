// HUDImage and HUDText from scripts.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "lua/LuaTestSupport.h"
#include "ui/HUDApi.h"
#include "ui/HUDImage.h"
#include "ui/HUDText.h"

using LuaTest::Eval;

// Scripts and C++ look at the same components here: the script writes the fields and adds entries,
// and the checks then read the C++ objects.
TEST(HUDApi, ScriptsSetCurvesAndAddEntries) {
    Engine::World world;
    auto& go = Engine::GameObject::Create("HUD", nullptr, true);
    auto& image = go.AddComponent<HUDImage>();
    auto& text = Engine::GameObject::Create("Text", nullptr, true).AddComponent<HUDText>();
    auto state = LuaTest::BoundState({Lua::Api::RegisterHUD});
    // The leading 1 is the default scale curve at 0.25 s, read before the script replaces it.
    EXPECT_EQ(Eval(*state,
                   "local h = Engine.GameObject.Find('HUD'):GetComponent('HUDImage') "
                   "local before = h.ScaleCurve:Evaluate(0.25) "
                   "h.ScaleCurve = Engine.AnimationCurve.New({0, 2}) "
                   "h.Offset = Engine.Vector2.New(0, 30) h.Width = 64 "
                   "h:Add(Engine.Color.New(1, 0, 0, 1), 2) "
                   "return before .. ' ' .. tostring(h.isVisible) .. ' ' .. h.Offset.y"),
              "1 true 30");
    // A curve with a single key has that key's value at any time, so 5 s gives 2 as well.
    EXPECT_EQ(image.ScaleCurve.Evaluate(5), 2);
    EXPECT_EQ(image.Width, 64);
    ASSERT_EQ(go.children().size(), 1u);
    // The script passes the number 42, not a string; the label has to show it as text.
    Eval(*state,
         "Engine.GameObject.Find('Text'):GetComponent('HUDText'):Add(42, Engine.Color.New(1, 1, 1, 1), 1)");
    auto* label = text.gameObject().children()[0]->GetComponent<Engine::UI::Text>();
    EXPECT_EQ(label->text, "42");
    state->Dispose();
}
