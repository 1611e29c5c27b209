// The controls through the pointer: sliders set from where they are pressed and dragged, toggles and their
// groups, and components found by the names of their base classes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiScene.h"
#include "engine/Instantiate.h"
#include "engine/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

using namespace Engine;
using UiTest::UiScene;

namespace {

// A scene with one slider and a record of its change notices. The listener captures this, so a
// scene must stay where it was constructed: a copied or moved one would leave the listener writing
// to the old object.
struct SliderScene : UiScene {
    GameObject* canvas = nullptr;
    UI::Slider* slider = nullptr;
    std::vector<float> heard;
    // A slider 100 wide at x 50..150, y 40..60, with an image as its raycast target.
    explicit SliderScene(UI::Slider::Direction direction = UI::Slider::Direction::LeftToRight) {
        Events();
        canvas = &Canvas("Canvas");
        // Offset (0, 0) is pixel (100, 50), the base of the pointer coordinates in the tests.
        GameObject& go = Box("Slider", *canvas, {0, 0}, {100, 20});
        slider = &go.AddComponent<UI::Slider>();
        slider->direction = direction;
        slider->onValueChanged.AddListener([this](float v) { heard.push_back(v); });
    }
};

TEST(Slider, APressSetsTheValueFromThePointerAlongItsRectangle) {
    struct Case {
        UI::Slider::Direction direction;
        Vector2 at;
        float value;
    };
    using D = UI::Slider::Direction;
    // Left to right, x = 125 is (125 - 50) / 100 = 0.75 of the width; bottom to top, y = 55 is (55
    // - 40) / 20 = 0.75 of the height. The reversed directions give 1 - 0.75 = 0.25.
    const Case cases[] = {
        {D::LeftToRight, {125, 50}, 0.75f}, {D::LeftToRight, {50, 50}, 0.0f},
        {D::RightToLeft, {125, 50}, 0.25f}, {D::BottomToTop, {100, 55}, 0.75f},
        {D::TopToBottom, {100, 55}, 0.25f},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, so no value or press carries over.
        SliderScene s(c.direction);
        s.Tap(c.at);
        EXPECT_NEAR(s.slider->value(), c.value, 1e-5) << "direction " << int(c.direction);
    }
}

TEST(Slider, DraggingFollowsThePointerAndStopsAtTheEnds) {
    SliderScene s;
    s.Down({60, 50});
    EXPECT_NEAR(s.slider->value(), 0.1f, 1e-5);
    s.Move({62, 50});  // the slider turns the drag threshold off: two pixels already drag
    EXPECT_NEAR(s.slider->value(), 0.12f, 1e-5);
    // (190 - 50) / 100 = 1.4, which is clamped to 1. The slider keeps the drag although the
    // pointer has left it.
    s.Move({190, 50});  // past the end, off the slider
    EXPECT_FLOAT_EQ(s.slider->value(), 1.0f);
    s.Up({190, 50});
    s.Move({100, 50});  // released: no more changes
    EXPECT_FLOAT_EQ(s.slider->value(), 1.0f);
    // The notices are 0.1, 0.12 and 1; the release and the later move add none.
    EXPECT_EQ(s.heard.size(), 3u);
}

TEST(Slider, WithAHandleTheHandleAreaIsTheScaleAndFillAndHandleFollowTheValue) {
    SliderScene s;
    GameObject& area = s.Box("Area", s.slider->gameObject(), {0, 0}, {-20, 0}, false);  // x 60..140
    // Stretched anchors turn the size delta of -20 into an inset: 100 - 20 = 80 wide, still
    // centred, hence x 60..140.
    area.rectTransform()->SetAnchorMin({0, 0});
    area.rectTransform()->SetAnchorMax({1, 1});
    GameObject& handle = s.Box("Handle", area, {0, 0}, {10, 0});
    GameObject& fill = s.Box("Fill", s.slider->gameObject(), {0, 0}, {0, 0});
    s.slider->handleRect = handle.rectTransform();
    s.slider->fillRect = fill.rectTransform();
    // The rectangles were assigned after the slider was set up; this call brings handle and fill
    // to the current value before the first press.
    s.slider->UpdateVisuals();
    // Measured on the slider's own rectangle the press would give 0.7; (120 - 60) / 80 = 0.75
    // shows that the handle's parent is the scale. The handle is still at x 60, so the press
    // misses it.
    s.Tap({120, 45});  // 60 of the area's 80 pixels
    EXPECT_NEAR(s.slider->value(), 0.75f, 1e-5);
    EXPECT_NEAR(fill.rectTransform()->anchorMax().x, 0.75f, 1e-5);
    // Both anchors move together, so the handle keeps its 10 pixels of width and is now centred on
    // 60 + 0.75 * 80 = 120.
    EXPECT_NEAR(handle.rectTransform()->anchorMin().x, 0.75f, 1e-5);
    EXPECT_NEAR(handle.rectTransform()->anchorMax().x, 0.75f, 1e-5);
    // Pressed on the handle (x 115..125), off its centre: the value stays until the pointer moves.
    s.Down({123, 50});
    EXPECT_NEAR(s.slider->value(), 0.75f, 1e-5);
    // The press was 3 pixels right of the handle's centre and that offset is kept: 127 - 3 = 124,
    // and (124 - 60) / 80 = 0.8. Without it the value would jump to 0.8375.
    s.Move({127, 50});  // 4 pixels = 0.05
    EXPECT_NEAR(s.slider->value(), 0.8f, 1e-5);
    s.Up({127, 50});
}

TEST(Slider, WholeNumbersRangesAndNonFiniteValues) {
    SliderScene s;
    s.slider->maxValue = 4;
    s.slider->wholeNumbers = true;
    s.Tap({132, 50});  // 0.82 of 4 = 3.28
    EXPECT_FLOAT_EQ(s.slider->value(), 3);
    // Non-finite values are dropped, not clamped: infinity does not become the maximum of 4, and
    // neither call reaches the listener.
    s.slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    s.slider->SetValue(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(s.slider->value(), 3);
    s.slider->SetValue(-7);
    EXPECT_FLOAT_EQ(s.slider->value(), 0);
    s.slider->SetValueWithoutNotify(2);
    // Only the press and the clamped -7 were announced; SetValueWithoutNotify changed the value
    // silently.
    EXPECT_EQ(s.heard, (std::vector<float>{3, 0}));
    s.slider->minValue = s.slider->maxValue = 2;
    EXPECT_FLOAT_EQ(s.slider->normalizedValue(), 0);  // no division by an empty range
}

TEST(Slider, ANonInteractableSliderIgnoresThePointer) {
    SliderScene s;
    s.slider->interactable = false;
    // An interactable slider would go to 0.75 here, as in the first test.
    s.Tap({125, 50});
    EXPECT_FLOAT_EQ(s.slider->value(), 0);
}

// Three toggles with a record of which one switched and in what order. Its listeners capture this
// too, so the scene must not be copied or moved.
struct ToggleScene : UiScene {
    GameObject* canvas = nullptr;
    UI::ToggleGroup* group = nullptr;
    std::vector<UI::Toggle*> toggles;
    std::vector<std::string> heard;
    // Three toggles 40 wide at x 20..60, 80..120, 140..180, in a group when `grouped`.
    ToggleScene(bool grouped, bool allowSwitchOff) {
        Events();
        canvas = &Canvas("Canvas");
        if (grouped) {
            group = &GameObject::Create("Group", canvas, true).AddComponent<UI::ToggleGroup>();
            group->allowSwitchOff = allowSwitchOff;
        }
        for (int i = 0; i < 3; ++i) {
            // Centres at 100 - 60 + 60 * i, so 40, 100 and 160; TapToggle uses the same numbers
            // and must change with them.
            GameObject& go = Box("Toggle" + std::to_string(i), *canvas, {-60.0f + 60 * i, 0}, {40, 40});
            auto& toggle = go.AddComponent<UI::Toggle>();
            toggle.graphic = Box("Check", go, {0, 0}, {20, 20}).GetComponent<UI::Image>();
            // Without a group this passes null, which leaves the toggle on its own.
            toggle.SetGroup(group);
            toggle.onValueChanged.AddListener(
                [this, i](bool on) { heard.push_back(std::to_string(i) + (on ? " on" : " off")); });
            toggles.push_back(&toggle);
        }
        Frame();  // starts: the group makes its state valid
    }
    std::string States() const {
        std::string s;
        for (UI::Toggle* t : toggles) s += t->isOn() ? '1' : '0';
        return s;
    }
    void TapToggle(int i) { Tap({40.0f + 60 * i, 50}); }
};

TEST(Toggle, AClickFlipsItAndShowsOrHidesItsGraphic) {
    ToggleScene s(false, false);
    EXPECT_EQ(s.States(), "000");
    EXPECT_FLOAT_EQ(s.toggles[1]->graphic->rendererAlpha, 0);
    s.TapToggle(1);
    EXPECT_EQ(s.States(), "010");
    EXPECT_FLOAT_EQ(s.toggles[1]->graphic->rendererAlpha, 1);
    s.TapToggle(1);
    EXPECT_EQ(s.States(), "000");
    EXPECT_EQ(s.heard, (std::vector<std::string>{"1 on", "1 off"}));
}

TEST(Toggle, AGroupKeepsOneOnAndAllowsAllOffOnlyWhenAsked) {
    struct Case {
        bool allowSwitchOff;
        std::vector<int> taps;
        const char* states;
    };
    // A second tap on the toggle that is on is refused without allowSwitchOff and turns it off
    // with it. Either way, switching one on turns the others off.
    const Case cases[] = {
        {false, {}, "100"},  // a group that may not be all off turns its first toggle on
        {false, {2}, "001"}, {false, {2, 2}, "001"},  // the last one on stays on
        {true, {}, "000"},   {true, {1, 2}, "001"},  {true, {1, 1}, "000"},
    };
    for (const Case& c : cases) {
        ToggleScene s(true, c.allowSwitchOff);
        for (int i : c.taps) s.TapToggle(i);
        EXPECT_EQ(s.States(), c.states)
            << "allowSwitchOff " << c.allowSwitchOff << ", taps " << c.taps.size();
    }
    ToggleScene s(true, false);
    // Drops whatever the opening frame reported when the group turned its first toggle on.
    s.heard.clear();
    s.TapToggle(2);
    // The old toggle reports off before the new one reports on.
    EXPECT_EQ(s.heard, (std::vector<std::string>{"0 off", "2 on"}));
}

// A button class of a later layer, found by its base's name.
struct FancyButton : UI::Button {
    std::string TypeName() const override { return "FancyButton"; }
};

TEST(GetComponentByName, FindsAComponentByTheNameOfABaseClass) {
    World world;
    GameObject& go = GameObject::Create("Go", nullptr, true);
    go.AddComponent<UI::Image>();
    auto& fancy = go.AddComponent<FancyButton>();
    EXPECT_EQ(go.GetComponentByName("FancyButton"), &fancy);
    // A base's name finds the derived component, so code that looks for a Button also gets later
    // kinds of button.
    EXPECT_EQ(go.GetComponentByName("Button"), &fancy);
    EXPECT_EQ(go.GetComponentByName("Selectable"), &fancy);
    EXPECT_EQ(go.GetComponentByName("Graphic"), go.GetComponent<UI::Image>());
    // Created with a rectangle, the object's RectTransform also answers to the name of its base.
    EXPECT_EQ(go.GetComponentByName("Transform"), go.rectTransform());
    EXPECT_EQ(go.GetComponentByName("RectTransform"), go.rectTransform());
    EXPECT_EQ(go.GetComponentByName("Toggle"), nullptr);
    // Names match whole, not by prefix.
    EXPECT_EQ(go.GetComponentByName("Butto"), nullptr);
}

TEST(Controls, SceneDocumentsNameEnumerationsByValueAndReferToGroupsByPath) {
    // The loader finds component types by name, so the widgets have to be registered before a
    // document names them.
    UI::RegisterWidgetComponents();
    World world;
    // "Canvas/A/Check" and "Canvas/Bar/Area/Handle" name descendants of the very object that
    // refers to them, so paths can be resolved only after the objects have been created.
    SceneLoader::Load(nlohmann::json::parse(R"({"objects": [
        {"name": "Canvas", "rect": true, "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
         "children": [
           {"name": "Group", "rect": true, "components": [{"type": "ToggleGroup",
                                                            "fields": {"allowSwitchOff": true}}]},
           {"name": "A", "rect": true, "components": [{"type": "Toggle",
              "fields": {"isOn": true, "group": "Canvas/Group", "graphic": "Canvas/A/Check",
                         "toggleTransition": "None", "transition": "None", "navigation": "None"}}],
            "children": [{"name": "Check", "rect": true, "components": [{"type": "Image"}]}]},
           {"name": "Bar", "rect": true, "components": [{"type": "Slider",
              "fields": {"direction": "TopToBottom", "wholeNumbers": true, "maxValue": 10, "value": 6.6,
                         "handleRect": "Canvas/Bar/Area/Handle"}}],
            "children": [{"name": "Area", "rect": true, "children": [{"name": "Handle", "rect": true}]}]},
           {"name": "Group2", "rect": true, "components": [{"type": "CanvasGroup",
              "fields": {"alpha": 0.5, "interactable": false, "blocksRaycasts": false,
                         "ignoreParentGroups": true}}]}]},
        {"name": "EventSystem", "components": [{"type": "EventSystem", "fields": {"pixelDragThreshold": 4}},
                                               {"type": "StandaloneInputModule"}]}]})"));
    world.Step(1.0 / 60);
    auto* toggle = GameObject::Find("Canvas/A")->GetComponent<UI::Toggle>();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggle->group(), GameObject::Find("Canvas/Group")->GetComponent<UI::ToggleGroup>());
    EXPECT_EQ(toggle->toggleTransition, UI::Toggle::ToggleTransition::None);
    EXPECT_EQ(toggle->transition, UI::Selectable::Transition::None);
    EXPECT_EQ(toggle->navigation.mode, UI::Navigation::Mode::None);
    EXPECT_FLOAT_EQ(toggle->graphic->rendererAlpha, 1);
    EXPECT_TRUE(toggle->group()->allowSwitchOff);
    auto* slider = GameObject::Find("Canvas/Bar")->GetComponent<UI::Slider>();
    EXPECT_EQ(slider->direction, UI::Slider::Direction::TopToBottom);
    // 6.6 is rounded to 7, not clamped to the default range. nlohmann::json sorts object keys, so
    // walking the fields yields maxValue before value and wholeNumbers last, whatever the text's
    // order.
    EXPECT_FLOAT_EQ(slider->value(), 7);
    EXPECT_NEAR(slider->handleRect->anchorMin().y, 0.3f, 1e-6);  // top to bottom: 0.7 from the top
    auto* group = GameObject::Find("Canvas/Group2")->GetComponent<UI::CanvasGroup>();
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_TRUE(group->ignoreParentGroups);
    EXPECT_EQ(EventSystems::EventSystem::current()->pixelDragThreshold, 4);
    // An unknown enumeration name is an error instead of falling back to a default direction.
    EXPECT_THROW(SceneLoader::Load(nlohmann::json::parse(R"({"objects": [{"name": "S", "rect": true,
        "components": [{"type": "Slider", "fields": {"direction": "Sideways"}}]}]})")),
                 SceneError);
}

}  // namespace

namespace {

TEST(Controls, ACopyKeepsEveryFieldAndPointsAtItsOwnObjects) {
    UI::RegisterWidgetComponents();
    UiScene s;
    GameObject& canvas = s.Canvas("Canvas");
    auto& group = GameObject::Create("Group", &canvas, true).AddComponent<UI::ToggleGroup>();
    group.allowSwitchOff = true;
    GameObject& tgl = s.Box("Tgl", canvas, {0, 0}, {10, 10});
    auto& toggle = tgl.AddComponent<UI::Toggle>();
    toggle.graphic = s.Box("Check", tgl, {0, 0}, {5, 5}).GetComponent<UI::Image>();
    toggle.SetGroup(&group);
    toggle.SetIsOn(true);
    toggle.toggleTransition = UI::Toggle::ToggleTransition::None;
    toggle.navigation.mode = UI::Navigation::Mode::Vertical;
    toggle.colors.pressedColor = {0.1f, 0.2f, 0.3f, 0.4f};
    GameObject& bar = s.Box("Bar", canvas, {0, 0}, {100, 10});
    auto& slider = bar.AddComponent<UI::Slider>();
    slider.fillRect = s.Box("Fill", bar, {0, 0}, {0, 0}).rectTransform();
    slider.direction = UI::Slider::Direction::BottomToTop;
    // Raised before SetValue(5), which would otherwise be clamped to the default maximum of 1.
    slider.maxValue = 8;
    slider.wholeNumbers = true;
    slider.SetValue(5);
    slider.interactable = false;
    auto& canvasGroup = canvas.AddComponent<UI::CanvasGroup>();
    canvasGroup.alpha = 0.25f;
    canvasGroup.blocksRaycasts = false;

    GameObject& copy = Instantiate(canvas);
    // Looked up from the copy's own transform, since both trees hold children of the same names
    // and a search by path from the root could find the originals.
    auto* copyToggle = copy.transform().Find("Tgl")->gameObject().GetComponent<UI::Toggle>();
    auto* copyGroup = copy.transform().Find("Group")->gameObject().GetComponent<UI::ToggleGroup>();
    ASSERT_NE(copyToggle, nullptr);
    EXPECT_TRUE(copyToggle->isOn());
    EXPECT_EQ(copyToggle->group(), copyGroup);
    EXPECT_TRUE(copyGroup->allowSwitchOff);
    // References inside the copied tree have to move to the copied objects. Comparing addresses
    // catches a graphic that still points at the original's check mark.
    EXPECT_EQ(&copyToggle->graphic->gameObject(), &copy.transform().Find("Tgl/Check")->gameObject());
    EXPECT_EQ(copyToggle->toggleTransition, UI::Toggle::ToggleTransition::None);
    EXPECT_EQ(copyToggle->navigation.mode, UI::Navigation::Mode::Vertical);
    EXPECT_EQ(copyToggle->colors.pressedColor, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    auto* copySlider = copy.transform().Find("Bar")->gameObject().GetComponent<UI::Slider>();
    EXPECT_FLOAT_EQ(copySlider->value(), 5);
    EXPECT_FLOAT_EQ(copySlider->maxValue, 8);
    EXPECT_TRUE(copySlider->wholeNumbers);
    EXPECT_FALSE(copySlider->interactable);
    EXPECT_EQ(copySlider->direction, UI::Slider::Direction::BottomToTop);
    EXPECT_EQ(copySlider->fillRect.get(), copy.transform().Find("Bar/Fill")->gameObject().rectTransform());
    auto* copyCanvasGroup = copy.GetComponent<UI::CanvasGroup>();
    EXPECT_FLOAT_EQ(copyCanvasGroup->alpha, 0.25f);
    EXPECT_FALSE(copyCanvasGroup->blocksRaycasts);
    // The original's toggle stays on in its own group: the copy's group is another.
    EXPECT_TRUE(toggle.isOn());
    // A copy that joined the original's group would raise this to 2 and, being on, would compete
    // with the original toggle.
    EXPECT_EQ(group.toggleCount(), 1u);
    EXPECT_EQ(copyGroup->toggleCount(), 1u);

    GameObject& es = GameObject::Create("Events");
    auto& system = es.AddComponent<EventSystems::EventSystem>();
    system.pixelDragThreshold = 3;
    system.firstSelectedGameObject = &tgl;
    auto* copySystem = Instantiate(es).GetComponent<EventSystems::EventSystem>();
    EXPECT_EQ(copySystem->pixelDragThreshold, 3);
    EXPECT_EQ(copySystem->firstSelectedGameObject.get(), &tgl);  // outside the copied tree: the same object
}

}  // namespace
