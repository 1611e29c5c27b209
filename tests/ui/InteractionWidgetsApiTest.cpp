// The small interaction widgets from scripts: the held button's fields and events, the pictures of the
// stepping button, and the press data of the input module.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "lua/LuaTestSupport.h"
#include "ui/ConsecutiveReactButton.h"
#include "ui/CustomStandaloneInputModule.h"
#include "ui/InteractionWidgetsApi.h"
#include "ui/LoopImagedButton.h"

using LuaTest::Eval;

TEST(InteractionWidgetsApi, ScriptsSetTheWidgetsAndReadThePressData) {
    Engine::World world;
    Engine::Input::Reset();
    Engine::Input::PointerMove({12, 34});
    auto& held = Engine::GameObject::Create("Held", nullptr, true).AddComponent<ConsecutiveReactButton>();
    auto& loop = Engine::GameObject::Create("Loop", nullptr, true).AddComponent<LoopImagedButton>();
    for (const char* n : {"p0", "p1", "p2"})
        Engine::GameObject::Create(n, nullptr, true).AddComponent<Engine::UI::Image>();
    Engine::GameObject::Create("Events").AddComponent<CustomStandaloneInputModule>();
    auto state = LuaTest::BoundState({Lua::Api::RegisterInteractionWidgets});
    EXPECT_EQ(Eval(*state,
                   "local h = Engine.GameObject.Find('Held'):GetComponent('ConsecutiveReactButton') "
                   "h.reactOnce = true h.reactInterval = 0.25 downs = 0 "
                   "h.onPointerDown:AddListener(function() downs = downs + 1 end) "
                   "local l = Engine.GameObject.Find('Loop'):GetComponent('LoopImagedButton') "
                   "local function img(n) return Engine.GameObject.Find(n):GetComponent('Image') end "
                   "l.images = {img('p0'), img('p1'), img('p2')} l:ShowIndexImage(2) "
                   "local d = Engine.GameObject.Find('Events'):GetComponent('CustomStandaloneInputModule')"
                   ":GetMouseButtonDownData() "
                   "return l.images.Count .. ' ' .. tostring(img('p2').enabled) .. ' ' .. "
                   "tostring(img('p0').enabled) .. ' ' .. d.pointerId"),
              "3 true false -1");
    EXPECT_TRUE(held.reactOnce);
    EXPECT_FLOAT_EQ(held.reactInterval, 0.25f);
    held.onPointerDown.Invoke();
    EXPECT_EQ(Eval(*state, "return downs"), "1");
    EXPECT_EQ(loop.images.size(), 3u);
    state->Dispose();
    Engine::Input::Reset();
}
