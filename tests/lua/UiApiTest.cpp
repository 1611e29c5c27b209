// The interface controls and the event system from scripts: listeners as Lua functions, the controls'
// members, the current event system, and components found by a base class's name.
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Widgets.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;
using namespace Engine;

namespace {

// A button class of a later layer that scripts have no class for.
struct LaterButton : UI::Button {
    // Scripts look the component up by this name as well as by 'Button'. It differs from the base
    // name, so a lookup by 'Button' has to go through the base class rather than match this
    // string.
    std::string TypeName() const override { return "LaterButton"; }
};

// One button goes through four stages: duplicate registrations, removal by function, removal of
// everything, and a listener that raises an error. Each stage starts from the listeners the
// previous one left, so their order matters.
TEST(UiApi, ScriptListenersHearClicksAndRemoveListenerTakesEveryRegistration) {
    World world;
    auto& go = GameObject::Create("Ok", nullptr, true);
    auto& button = go.AddComponent<UI::Button>();
    auto state = LuaTest::BoundState();
    // `f` and `calls` are globals because each Eval runs its own chunk: the later RemoveListener
    // call needs the same function object, while the local `b` is gone by then.
    Eval(*state,
         "calls = {} "
         "local b = Engine.GameObject.Find('Ok'):GetComponent('Button') "
         "f = function() calls[#calls + 1] = 'f' end "
         "b.onClick:AddListener(f) b.onClick:AddListener(f) "
         "b.onClick:AddListener(function() calls[#calls + 1] = 'g' "
         "  b.onClick:AddListener(function() calls[#calls + 1] = 'late' end) end)");
    // The listeners are f, f and g when the press starts. g adds a 'late' listener while the event
    // is running, and the expected text shows that it is not called until the next press.
    button.Press();
    EXPECT_EQ(Eval(*state, "return table.concat(calls, ',')"), "f,f,g");
    // A single RemoveListener(f) drops both registrations of f, which leaves g and the first
    // 'late'.
    Eval(*state, "calls = {} Engine.GameObject.Find('Ok'):GetComponent('Button').onClick:RemoveListener(f)");
    button.Press();
    EXPECT_EQ(Eval(*state, "return table.concat(calls, ',')"), "g,late");
    // The second press ran g again, which added another 'late': g, late, late makes 3.
    EXPECT_EQ(button.onClick.listenerCount(), 3u);
    // The same component is fetched by its base class's name, and onClick is still reachable
    // through it. The zero count afterwards shows that it is the same event and not a copy.
    Eval(*state, "Engine.GameObject.Find('Ok'):GetComponent('Selectable').onClick:RemoveAllListeners()");
    EXPECT_EQ(button.onClick.listenerCount(), 0u);
    // A listener's Lua error is logged and the next listener still runs.
    Eval(*state,
         "calls = {} local e = Engine.GameObject.Find('Ok'):GetComponent('Button').onClick "
         "e:AddListener(function() error('boom') end) e:AddListener(function() calls[1] = 'after' end)");
    // The press has to return normally although its first listener raises an error; `calls[1]` can
    // only be set by the second one.
    button.Press();
    EXPECT_EQ(Eval(*state, "return calls[1]"), "after");
    // A number is not callable, so it is refused at registration with a Lua error instead of
    // failing at the next press.
    EXPECT_NE(ErrorOf(*state, "Engine.GameObject.Find('Ok'):GetComponent('Button').onClick:AddListener(3)"),
              "");
    state->Dispose();
}

// A script may keep an event after the component that owns it is gone. The handle has to keep the
// event itself usable, since Lua decides when the handle is released.
TEST(UiApi, AHandleOfAnEventOutlivesItsButtonSafely) {
    World world;
    auto& go = GameObject::Create("Ok", nullptr, true);
    go.AddComponent<UI::Button>();
    auto state = LuaTest::BoundState();
    // Stored in a global so that the handle survives the end of this chunk and is still there
    // after the object is destroyed.
    Eval(*state, "kept = Engine.GameObject.Find('Ok'):GetComponent('Button').onClick");
    // Destroys the object at once rather than at a later step, so the next script line runs with
    // the button already gone.
    Object::DestroyImmediate(&go);
    EXPECT_EQ(Eval(*state, "n = 0 kept:AddListener(function() n = n + 1 end) kept:Invoke() return n"), "1");
    state->Dispose();
}

// Each event type carries one argument from Invoke to its Lua listener. Booleans go through
// tostring because table.concat accepts only strings and numbers; the vector's listener records y,
// so (1, 2) gives 2, and the integer's doubles 21 to 42.
TEST(UiApi, EventsWithArgumentsAndScriptMadeEvents) {
    World world;
    auto state = LuaTest::BoundState();
    EXPECT_EQ(
        Eval(*state,
             "local out = {} "
             "local b = Engine.Events.EventBool.New() b:AddListener(function(v) out[#out+1] = tostring(v) "
             "end) "
             "b:Invoke(true) "
             "local f = Engine.Events.EventFloat.New() f:AddListener(function(v) out[#out+1] = v end) "
             "f:Invoke(0.5) "
             "local s = Engine.Events.EventString.New() s:AddListener(function(v) out[#out+1] = v end) "
             "s:Invoke('x') "
             "local v = Engine.Events.EventVector2.New() v:AddListener(function(p) out[#out+1] = p.y end) "
             "v:Invoke(Engine.Vector2.New(1, 2)) "
             "local i = Engine.Events.EventInt.New() i:AddListener(function(n) out[#out+1] = n * 2 end) "
             "i:Invoke(21) "
             "return table.concat(out, ',') .. ' ' .. i.listenerCount"),
        "true,0.5,x,2,42 1");
    // The argument is checked against the event's type even with no listener registered: 'no'
    // cannot be read as an integer, so Invoke raises an error.
    EXPECT_NE(ErrorOf(*state, "Engine.Events.EventInt.New():Invoke('no')"), "");
    state->Dispose();
}

// The expected text lists the notifications in order, then the final state, so a missing or extra
// event changes it.
TEST(UiApi, TogglesSlidersAndTheirEventsFromScripts) {
    World world;
    auto& canvas = GameObject::Create("Canvas", nullptr, true);
    auto& toggle = GameObject::Create("Tgl", &canvas, true).AddComponent<UI::Toggle>();
    auto& slider = GameObject::Create("Bar", &canvas, true).AddComponent<UI::Slider>();
    auto& fill = GameObject::Create("Fill", &slider.gameObject(), true);
    auto state = LuaTest::BoundState();
    // The toggle reports true twice because the silent reset to false makes the second assignment
    // a real change. On the slider, 2.6 is rounded to 3 by wholeNumbers, 0/0 (NaN) neither
    // notifies nor changes the value, and normalizedValue 0.5 of the range 0 to 10 gives 5. The
    // last two numbers are the slider's direction, 0, and the enum value TopToBottom, 3.
    EXPECT_EQ(Eval(*state,
                   "local out = {} "
                   "local t = Engine.GameObject.Find('Canvas/Tgl'):GetComponent('Toggle') "
                   "t.onValueChanged:AddListener(function(on) out[#out+1] = tostring(on) end) "
                   "t.isOn = true t:SetIsOnWithoutNotify(false) t.isOn = true "
                   "local s = Engine.GameObject.Find('Canvas/Bar'):GetComponent('Slider') "
                   "s.onValueChanged:AddListener(function(v) out[#out+1] = v end) "
                   "s.maxValue = 10 s.wholeNumbers = true s.value = 2.6 s.value = 0/0 "
                   "s.fillRect = Engine.GameObject.Find('Canvas/Bar/Fill').transform "
                   "s.normalizedValue = 0.5 "
                   "return table.concat(out, ',') .. ' ' .. s.value .. ' ' .. tostring(t.isOn) .. ' ' .. "
                   "s.direction .. ' ' .. Engine.UI.Slider.Direction.TopToBottom"),
              "true,true,3,5 5 true 0 3");
    EXPECT_TRUE(toggle.isOn());
    EXPECT_FLOAT_EQ(slider.value(), 5);
    // The slider moved the fill through its anchors: value 5 of 10 puts the right anchor at 0.5.
    EXPECT_FLOAT_EQ(fill.rectTransform()->anchorMax().x, 0.5f);
    state->Dispose();
}

// LaterButton has no script class of its own, so scripts must find it by the base name and, when
// it is asked for by its own name, still get the members of Button.
TEST(UiApi, GetComponentFindsADerivedButtonAndGivesItTheButtonMembers) {
    World world;
    auto& go = GameObject::Create("Go", nullptr, true);
    auto& later = go.AddComponent<LaterButton>();
    auto state = LuaTest::BoundState();
    Eval(*state,
         "hits = 0 local b = Engine.GameObject.Find('Go'):GetComponent('Button') "
         "b.onClick:AddListener(function() hits = hits + 1 end)");
    // Pressed through the C++ object, so the count of 1 shows that the script's listener was added
    // to this very component's event.
    later.Press();
    EXPECT_EQ(Eval(*state, "return hits"), "1");
    EXPECT_EQ(Eval(*state, "return Engine.GameObject.Find('Go'):GetComponent('LaterButton').interactable"),
              "true");
    // tostring turns the result into text, so a lookup that finds nothing is compared as "nil". A
    // LaterButton is no Toggle, so the base class search must not match it.
    EXPECT_EQ(Eval(*state, "return tostring(Engine.GameObject.Find('Go'):GetComponent('Toggle'))"), "nil");
    state->Dispose();
}

// A press is driven through the input module and raycaster, then read back from Lua as pointer
// data.
TEST(UiApi, TheCurrentEventSystemAndThePointerData) {
    World world;
    // The screen matches the scaler's reference resolution, so one canvas unit is one pixel and
    // the pointer at (100, 50) is at the centre of the canvas. Screen and Input are static state
    // shared with other tests, hence the resets here and at the end.
    Screen::SetResolution(200, 100);
    Input::Reset();
    auto& canvas = GameObject::Create("Canvas", nullptr, true);
    canvas.AddComponent<UI::Canvas>();
    canvas.AddComponent<UI::CanvasScaler>().referenceResolution = {200, 100};
    canvas.AddComponent<UI::GraphicRaycaster>();
    auto& target = GameObject::Create("Target", &canvas, true);
    target.AddComponent<UI::Image>();
    auto& es = GameObject::Create("EventSystem");
    es.AddComponent<EventSystems::StandaloneInputModule>();
    es.AddComponent<EventSystems::EventSystem>();
    auto state = LuaTest::BoundState();
    // `current` is already set before the first world step, with its default drag threshold.
    EXPECT_EQ(Eval(*state, "return Engine.EventSystems.EventSystem.current.pixelDragThreshold"), "10");
    Input::PointerDown(0, {100, 50});
    // The step is where the module turns the queued press into pointer data. EndFrame comes after
    // it, so the press still belongs to the current frame while the world updates.
    world.Step(1.0 / 60);
    Input::EndFrame();
    // Id -1 selects the pointer record of mouse button 0, as the returned `button` value confirms.
    // The press and its raycast both name Target, so the hit went to the image and not to the
    // canvas.
    EXPECT_EQ(
        Eval(*state,
             "local es = Engine.EventSystems.EventSystem.current "
             "local d = es.gameObject:GetComponent('StandaloneInputModule'):GetPointerData(-1) "
             "return d.pointerId .. ' ' .. d.position.x .. ' ' .. d.rawPointerPress.name .. ' ' .. "
             "d.pointerPressRaycast.gameObject.name .. ' ' .. tostring(es:IsPointerOverGameObject()) .. "
             "' ' .. d.button .. ' ' .. d.clickCount"),
        "-1 100 Target Target true 0 1");
    Input::Reset();
    Screen::SetResolution(1280, 720);
    state->Dispose();
}

}  // namespace
