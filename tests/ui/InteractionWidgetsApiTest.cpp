// The small interaction widgets from scripts: the held button's fields and events, the pictures of the
// stepping button, and the press data of the input module.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PolygonCollider2D.h"
#include "engine/UiScene.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "lua/LuaTestSupport.h"
#include "ui/ConsecutiveReactButton.h"
#include "ui/CustomStandaloneInputModule.h"
#include "ui/Draggable.h"
#include "ui/InteractionWidgetsApi.h"
#include "ui/LoopImagedButton.h"
#include "ui/PolygonImage.h"
#include "ui/ToggledDropdown.h"

using LuaTest::Eval;

// One script sets up the held button and the stepping button and asks the input module for its
// press data; C++ then reads the fields back and raises an event.
TEST(InteractionWidgetsApi, ScriptsSetTheWidgetsAndReadThePressData) {
    Engine::World world;
    // Input is static state, so it is reset before use and again at the end to leave nothing to
    // other tests.
    Engine::Input::Reset();
    Engine::Input::PointerMove({12, 34});
    auto& held = Engine::GameObject::Create("Held", nullptr, true).AddComponent<ConsecutiveReactButton>();
    auto& loop = Engine::GameObject::Create("Loop", nullptr, true).AddComponent<LoopImagedButton>();
    // The names are what the script's img helper uses to find the pictures.
    for (const char* n : {"p0", "p1", "p2"})
        Engine::GameObject::Create(n, nullptr, true).AddComponent<Engine::UI::Image>();
    Engine::GameObject::Create("Events").AddComponent<CustomStandaloneInputModule>();
    auto state = LuaTest::BoundState({Lua::Api::RegisterInteractionWidgets});
    // downs has no "local" on purpose: it has to outlive this chunk, because a later Eval reads
    // it. ShowIndexImage(2) counts from 0, so p2 is enabled and p0 is not.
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
    // Raising the event from C++ shows that the script's function was added to the widget's own
    // event and not to a copy.
    held.onPointerDown.Invoke();
    EXPECT_EQ(Eval(*state, "return downs"), "1");
    EXPECT_EQ(loop.images.size(), 3u);
    state->Dispose();
    Engine::Input::Reset();
}

// Drives a real drag through the event system and has the script write down each phase, both as a
// bare position and as pointer data. Later steps swap the events for script-made ones.
TEST(InteractionWidgetsApi, AScriptHearsTheDragPhasesOfADraggableWithThePointerData) {
    UiTest::UiScene s;
    s.Events();
    Engine::GameObject& root = s.Canvas("Canvas");
    auto& drag = s.Box("Drag", root, {0, 0}, {100, 60}).AddComponent<Draggable>();
    auto state = LuaTest::BoundState({Lua::Api::RegisterInteractionWidgets});
    // log, madeD and madeP are globals because the chunks further down use them again.
    Eval(
        *state,
        "local d = Engine.GameObject.Find('Drag'):GetComponent('Draggable') log = {} "
        "local function at(name) return function(p) log[#log + 1] = name .. ' ' .. p.x .. ',' .. p.y end end "
        "local function data(name) return function(e) "
        "  log[#log + 1] = name .. ' ' .. e.position.x .. ',' .. e.position.y .. ' ' .. e.pointerId .. ' ' "
        ".. "
        "  tostring(e.dragging) end end "
        "d.onBeginDrag:AddListener(at('begin')) d.onDrag:AddListener(at('drag')) "
        "d.onEndDrag:AddListener(at('end')) d.onPointerBeginDrag:AddListener(data('pbegin')) "
        "d.onPointerDrag:AddListener(data('pdrag')) d.onPointerEndDrag:AddListener(data('pend')) "
        "madeD = Engine.UI.Draggable.DragEvent() "
        "madeP = Engine.UI.Draggable.PointerEvent()");
    // The box is centred on pixel (100, 50) and 100 wide and 60 high, so the press hits its
    // middle. The first move both begins the drag and counts as a drag, the second is a drag
    // alone, and the release ends it.
    s.Down({100, 50});
    s.Move({130, 50});
    s.Move({150, 60});
    s.Up({150, 60});
    EXPECT_EQ(Eval(*state, "return table.concat(log, '; ')"),
              // The module marks the pointer as dragging after the begin and clears it after the end.
              "begin 130,50; pbegin 130,50 -1 false; drag 130,50; pdrag 130,50 -1 true; "
              "drag 150,60; pdrag 150,60 -1 true; end 150,60; pend 150,60 -1 true");
    // A script-made event assigned to a field is the one the widget raises.
    EXPECT_EQ(Eval(*state,
                   "local d = Engine.GameObject.Find('Drag'):GetComponent('Draggable') "
                   "got = '' madeP:AddListener(function(e) got = e.position.x .. ',' .. e.position.y end) "
                   "d.onPointerDrag = madeP d.onDrag = madeD "
                   "return madeP.listenerCount"),
              "1");
    // The listener that was added to madeP before the assignment is visible through the field, so
    // both share one event.
    EXPECT_EQ(drag.onPointerDrag.listenerCount(), 1u);
    // madeD has no listeners, so the function added to the old onDrag event is gone from the
    // widget.
    EXPECT_EQ(drag.onDrag.listenerCount(), 0u);
    // The phase is called directly with hand-made data, so no press or event system is needed.
    Engine::EventSystems::PointerEventData data(nullptr);
    data.position = {7, 8};
    drag.OnDrag(data);
    EXPECT_EQ(Eval(*state, "return got"), "7,8");
    // The fields are typed: onDrag carries a position and madeP carries pointer data, so this
    // assignment has to be refused with an error.
    EXPECT_NE(
        LuaTest::ErrorOf(*state, "Engine.GameObject.Find('Drag'):GetComponent('Draggable').onDrag = madeP")
            .find("event expected"),
        std::string::npos);
    state->Dispose();
}

// The polygon is the lower left half of the 100 x 100 box, cut by the line x + y = 0 around the
// centre.
TEST(InteractionWidgetsApi, ScriptsAskAPolygonImageAndSetAToggledDropdownsMarker) {
    UiTest::UiScene s;
    Engine::GameObject& root = s.Canvas("Canvas");
    Engine::GameObject& box = s.Box("Poly", root, {0, 0}, {100, 100}, false);
    box.AddComponent<Engine::PolygonCollider2D>().points = {{-50, -50}, {50, -50}, {-50, 50}};
    box.AddComponent<PolygonImage>();
    auto& marker = Engine::GameObject::Create("Marker", &root, true).AddComponent<Engine::UI::Toggle>();
    auto& dropdown = Engine::GameObject::Create("Toggled", &root, true).AddComponent<ToggledDropdown>();
    s.Frame();
    auto state = LuaTest::BoundState({Lua::Api::RegisterInteractionWidgets});
    // The canvas is an overlay: no camera, canvas units are pixels, its centre at (100, 50).
    EXPECT_EQ(Eval(*state,
                   "local p = Engine.GameObject.Find('Poly'):GetComponent('PolygonImage') "
                   "p.root = p.transform "
                   "return tostring(p:IsRaycastLocationValid(Engine.Vector2.New(80, 30), nil)) .. ' ' .. "
                   "tostring(p:IsRaycastLocationValid(Engine.Vector2.New(140, 80))) .. ' ' .. p.root.name"),
              "true false Poly");
    // The options go in before the value, since 1 means the second option, counted from 0.
    EXPECT_EQ(Eval(*state,
                   "local t = Engine.GameObject.Find('Toggled'):GetComponent('ToggledDropdown') "
                   "t.marker = Engine.GameObject.Find('Marker'):GetComponent('Toggle') "
                   "t:AddOptions({'a', 'b'}) t.value = 1 "
                   "return t.marker.name .. ' ' .. t.value"),
              "Marker 1");
    EXPECT_EQ(dropdown.marker.get(), &marker);
    EXPECT_EQ(dropdown.value(), 1);
    state->Dispose();
}
