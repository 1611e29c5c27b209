// The compound button: one callback per control, subscribed while enabled, and its script face.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Widgets.h"
#include "lua/LuaTestSupport.h"
#include "ui/ComplexButton.h"
#include "ui/ComplexButtonApi.h"
#include "ui/Components.h"

using Engine::GameObject;
using Engine::UI::Button;
using LuaTest::Eval;

namespace {

// Presses real controls and checks which callbacks of the compound button run, what is logged, and
// what scripts and copies see. The fixture builds four buttons and a toggle under one root, hands
// them to the component while the root is inactive, then activates it, which is when the component
// subscribes. From there a control's event reaches the component's listener, which calls the one
// callback registered for that control. Callbacks can be replaced or cleared at any time, while
// listeners come and go with enabling and disabling.
struct ComplexButtonTest : ::testing::Test {
    LuaTest::LogCapture log;
    Engine::World world;
    GameObject& root = GameObject::Create("Compound", nullptr, true);
    Button& Make(const char* name) { return GameObject::Create(name, &root, true).AddComponent<Button>(); }
    Button& lock = Make("Lock");
    Button& normal = Make("Normal");
    Button& fore = Make("Fore");
    Button& overlay = Make("Overlay");
    Engine::UI::Toggle& toggle = GameObject::Create("Toggle", &root, true).AddComponent<Engine::UI::Toggle>();
    ComplexButton* button = nullptr;
    void SetUp() override {
        // Fields are set before the component is enabled, as a scene document does.
        root.SetActive(false);
        button = &root.AddComponent<ComplexButton>();
        button->lockBtn = &lock;
        button->normalBtn = &normal;
        button->foreBtn = &fore;
        button->overlayBtn = &overlay;
        button->mainTgl = &toggle;
        root.SetActive(true);
    }
};

}  // namespace

TEST_F(ComplexButtonTest, AFreshButtonTakesClicksSilently) {
    for (Button* b : {&lock, &normal, &fore, &overlay}) b->Press();
    // Setting the opposite of the present state makes this a real change whatever the toggle
    // starts with.
    toggle.SetIsOn(!toggle.isOn());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ComplexButtonTest, AClearedCallbackLogsItsNameAndTheOthersGoOn) {
    int normalClicks = 0;
    button->RegOnNormalBtnClick([&] { ++normalClicks; });
    // Passing null differs from never registering: an untouched button is silent, a cleared one
    // logs its name on each press.
    button->RegOnForeBtnClick(nullptr);
    fore.Press();
    normal.Press();
    EXPECT_EQ(log.Count("onForeBtnClick is empty delegate"), 1);
    EXPECT_EQ(normalClicks, 1);
    button->RegOnLockBtnClick(nullptr);
    button->RegOnOverlayBtnClick(nullptr);
    lock.Press();
    overlay.Press();
    EXPECT_EQ(log.Count("onLockBtnClick is empty delegate"), 1);
    EXPECT_EQ(log.Count("onOverlayBtnClick is empty delegate"), 1);
    button->RegOnMainTglValueChanged(nullptr);  // a cleared value callback is silent
    toggle.SetIsOn(!toggle.isOn());
    // One line each for fore, lock and overlay; the toggle has added none.
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST_F(ComplexButtonTest, ASecondRegistrationReplacesTheFirst) {
    std::vector<std::string> calls;
    button->RegOnNormalBtnClick([&] { calls.push_back("first"); });
    // There is one slot for each control, so this overwrites the first callback and does not add
    // to it.
    button->RegOnNormalBtnClick([&] { calls.push_back("second"); });
    std::vector<bool> states;
    button->RegOnMainTglValueChanged([&](bool on) { states.push_back(on); });
    normal.Press();
    toggle.SetIsOn(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
    EXPECT_EQ(states, (std::vector<bool>{true}));
}

TEST_F(ComplexButtonTest, EnablingAgainSubscribesOnceAndAnExtraSubscribeDoublesUntilDisabled) {
    int clicks = 0;
    button->RegOnNormalBtnClick([&] { ++clicks; });
    button->SetEnabled(false);
    normal.Press();
    EXPECT_EQ(clicks, 0);
    // The callback outlives the disabled time: it is not registered again, yet the next press
    // counts.
    button->SetEnabled(true);
    normal.Press();
    EXPECT_EQ(clicks, 1);
    // The component does not check whether it is subscribed already. The normal button now has two
    // listeners that call the same callback, so one press takes clicks from 1 to 3.
    button->OnEnable();  // a script's extra subscribe step
    normal.Press();
    EXPECT_EQ(clicks, 3);
    button->SetEnabled(false);  // removes both
    normal.Press();
    EXPECT_EQ(clicks, 3);
    // Checked on the control itself, since a listener left behind would call into a disabled
    // component.
    EXPECT_EQ(normal.onClick.listenerCount(), 0u);
}

TEST(ComplexButton, SubscribesOnlyToThePresentControls) {
    Engine::World world;
    auto& root = GameObject::Create("Only", nullptr, true);
    auto& normal = GameObject::Create("Normal", &root, true).AddComponent<Button>();
    auto& other = GameObject::Create("Other", &root, true).AddComponent<Button>();
    root.SetActive(false);
    auto& button = root.AddComponent<ComplexButton>();
    // The other control fields stay null and must be skipped on enabling. The button named Other
    // lies under the same root but is not assigned, so it shows that controls are not searched for
    // in the children.
    button.normalBtn = &normal;
    root.SetActive(true);
    EXPECT_EQ(normal.onClick.listenerCount(), 1u);
    EXPECT_EQ(other.onClick.listenerCount(), 0u);
}

TEST_F(ComplexButtonTest, ScriptsRegisterCallbacksAndReadTheControls) {
    auto state = LuaTest::BoundState({Lua::Api::RegisterComplexButton});
    // Covers the three forms a script may pass: a function wrapped in VoidDelegate, a plain
    // function, and nil, which clears the callback as null does in C++.
    Eval(*state,
         "cb = Engine.GameObject.Find('Compound'):GetComponent('ComplexButton') seen = {} "
         "cb:RegOnNormalBtnClick(ComplexButton.VoidDelegate(function() seen[#seen + 1] = 'normal' end)) "
         "cb:RegOnMainTglValueChanged(function(on) seen[#seen + 1] = tostring(on) end) "
         "cb:RegOnLockBtnClick(nil)");
    normal.Press();
    toggle.SetIsOn(!toggle.isOn());
    lock.Press();
    // The table holds the calls in the order they came: the press first, then the toggle's new
    // state as text.
    EXPECT_EQ(Eval(*state, "return table.concat(seen, ',')"),
              "normal," + std::string(toggle.isOn() ? "true" : "false"));
    EXPECT_EQ(log.Count("onLockBtnClick is empty delegate"), 1);
    // The control reads as an object with its own members, while the cleared callback reads as
    // nil, hence the joined text Normalnil.
    EXPECT_EQ(Eval(*state, "return tostring(cb.normalBtn.gameObject.name) .. tostring(cb.onLockBtnClick)"),
              "Normalnil");
    // A Lua table is turned into a list, which the script then reads with Count and an index from
    // 0, not from 1 as in Lua tables.
    EXPECT_EQ(
        Eval(*state,
             "cb.objs = {Engine.GameObject.Find('Compound/Lock')} return cb.objs.Count .. cb.objs[0].name"),
        "1Lock");
    // A number is no label, so the assignment must raise a script error.
    EXPECT_NE(LuaTest::ErrorOf(*state, "cb.labels = {1}"), "");
    // Called from the script, this removes the listeners, so the press below adds nothing to the
    // two entries in seen.
    Eval(*state, "cb:OnDisable()");
    normal.Press();
    EXPECT_EQ(Eval(*state, "return #seen"), "2");
    // The button still holds callbacks made by this state, so it is disposed while the button and
    // the world exist.
    state->Dispose();
}

// A copy's lists refer to the copy's own components, the very ones listed: of two images on one object
// the second stays the second (before, a copy took the object's first image of the kind).
TEST(ComplexButton, ACopysListsReferToTheCopysOwnComponents) {
    Engine::UI::RegisterWidgetComponents();
    UI::RegisterComponents();
    Engine::World world;
    GameObject& root = GameObject::Create("Compound", nullptr, true);
    GameObject& pics = GameObject::Create("Pics", &root, true);
    pics.AddComponent<Engine::UI::Image>();
    // Listing the second image makes a lookup by type alone fail, since that would give the first
    // one.
    auto& second = pics.AddComponent<Engine::UI::Image>();
    auto& label = GameObject::Create("Label", &root, true).AddComponent<Engine::UI::Text>();
    auto& button = root.AddComponent<ComplexButton>();
    // The null entry must keep its place in the copy: the list stays two long, with null at index
    // 1.
    button.imgs = {&second, nullptr};
    button.labels = {&label};
    button.objs = {&pics};

    GameObject& copy = Engine::Instantiate(root);
    auto* copied = copy.GetComponent<ComplexButton>();
    ASSERT_NE(copied, nullptr);
    // Looked up from the copy's root, so the checks below compare with the copied object and not
    // with pics.
    GameObject& copyPics = copy.transform().Find("Pics")->gameObject();
    ASSERT_EQ(copied->imgs.size(), 2u);
    EXPECT_EQ(copied->imgs[0].get(), copyPics.GetComponents<Engine::UI::Image>().at(1));
    EXPECT_EQ(copied->imgs[1].get(), nullptr);
    ASSERT_EQ(copied->labels.size(), 1u);
    EXPECT_EQ(copied->labels[0].get(),
              copy.transform().Find("Label")->gameObject().GetComponent<Engine::UI::Text>());
    ASSERT_EQ(copied->objs.size(), 1u);
    EXPECT_EQ(copied->objs[0].get(), &copyPics);
}
