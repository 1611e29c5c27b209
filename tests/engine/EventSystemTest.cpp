// The event system, headless: the topmost raycast target under the pointer across canvases, and presses,
// releases and clicks of buttons from the engine's input.
#include <gtest/gtest.h>

#include "engine/UiScene.h"
#include "engine/ui/Button.h"

using namespace Engine;
using Engine::EventSystems::EventSystem;
using Engine::EventSystems::PointerEventData;
using Engine::EventSystems::RaycastResult;

namespace {

// The shared interface scene (a 200x100 screen, canvas units are pixels) with buttons that count clicks.
struct Scene : UiTest::UiScene {
    using UiScene::UiScene;
    // The counter is captured by reference and must outlive the button. Positions are offsets from
    // the parent's centre: {0, 0} with size {60, 30} on the 200x100 canvas covers x 70 to 130 and
    // y 35 to 65.
    UI::Button& ButtonAt(const std::string& name, GameObject& parent, Vector2 position, Vector2 size,
                         int& clicks) {
        auto& button = Box(name, parent, position, size).AddComponent<UI::Button>();
        button.onClick.AddListener([&clicks] { ++clicks; });
        return button;
    }
};

TEST(EventSystem, TheTopmostTargetIsTheLastDrawn) {
    Scene s;
    s.Events();
    GameObject& low = s.Canvas("Low", 0);
    GameObject& parent = s.Box("Parent", low, {0, 0}, {100, 60});
    s.Box("Child", parent, {0, 0}, {40, 20});
    s.Box("LaterSibling", low, {40, 0}, {20, 20});  // over the parent's right part
    GameObject& high = s.Canvas("High", 5);         // made later and drawn later: higher sortingOrder
    s.Box("Top", high, {-80, 0}, {20, 20});
    GameObject& same = s.Canvas("SameOrderLater", 0);  // equal sortingOrder: scene order, over "Low"
    s.Box("OverLow", same, {-40, 0}, {10, 10});
    struct Case {
        Vector2 at;
        const char* topmost;
    };
    // In screen pixels "Parent" covers 50..150 by 20..80, "Child" 80..120 by 40..60,
    // "LaterSibling" 130..150 by 40..60, "Top" 10..30 by 40..60 and "OverLow" 55..65 by 45..55. So
    // {60, 30} misses "OverLow" and falls through to "Parent".
    const Case cases[] = {
        {{100, 50}, "Child"},  {{60, 30}, "Parent"},  {{140, 50}, "LaterSibling"},
        {{20, 50}, "Top"},     {{60, 52}, "OverLow"}, {{5, 5}, ""},
        {{149, 79}, "Parent"}, {{149, 80}, ""},       // the top edge is outside
        {{150, 30}, ""},                              // and so is the right edge
        {{49.5f, 50}, ""},     {{50, 20}, "Parent"},  // the left and bottom edges are inside
    };
    for (const Case& c : cases) EXPECT_EQ(s.TopmostAt(c.at), c.topmost) << "at " << c.at.x << ", " << c.at.y;
}

TEST(EventSystem, OnlyDrawnRaycastTargetsOnCanvasesWithARaycasterAreHit) {
    Scene s;
    s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    // Covers the whole screen, so a box that takes no hit shows up as "Bottom". An empty result
    // would instead mean that the canvas itself is not being asked.
    s.Box("Bottom", canvas, {0, 0}, {200, 100});
    s.Box("NotTarget", canvas, {-60, 0}, {20, 20}).GetComponent<UI::Image>()->raycastTarget = false;
    s.Box("Hidden", canvas, {-20, 0}, {20, 20}).SetActive(false);
    s.Box("Disabled", canvas, {20, 0}, {20, 20}).GetComponent<UI::Image>()->SetEnabled(false);
    GameObject& transparent = s.Box("Transparent", canvas, {60, 0}, {20, 20});
    transparent.GetComponent<UI::Image>()->color = {1, 1, 1, 0};
    // The higher sorting order puts this canvas in front, so the missing raycaster is the one
    // reason why its box at {100, 80} is passed over.
    GameObject& blind = s.Canvas("NoRaycaster", 10, false);
    s.Box("Unseen", blind, {0, 30}, {20, 20});
    EXPECT_EQ(s.TopmostAt({40, 50}), "Bottom");
    EXPECT_EQ(s.TopmostAt({80, 50}), "Bottom");
    EXPECT_EQ(s.TopmostAt({120, 50}), "Bottom");
    EXPECT_EQ(s.TopmostAt({160, 50}), "Transparent");  // invisible, but it still catches the pointer
    EXPECT_EQ(s.TopmostAt({100, 80}), "Bottom");
    canvas.GetComponent<UI::GraphicRaycaster>()->SetEnabled(false);
    EXPECT_EQ(s.TopmostAt({40, 50}), "");
    // The raycaster is switched on again first, so that the inactive canvas alone accounts for the
    // empty result below.
    canvas.GetComponent<UI::GraphicRaycaster>()->SetEnabled(true);
    canvas.SetActive(false);
    EXPECT_EQ(s.TopmostAt({40, 50}), "");
}

TEST(EventSystem, HitsFollowTheCanvasScaleOfTheScreen) {
    Scene s(400, 200);  // twice the reference size
    s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    s.Box("Button", canvas, {30, 10}, {40, 20});  // canvas 110..150 x 50..70, screen 220..300 x 100..140
    // The corner 110, 50 in canvas units times 2 gives 220, 100, which is inside. The opposite
    // edge at 300 is outside, as it is without scaling.
    EXPECT_EQ(s.TopmostAt({220, 100}), "Button");
    EXPECT_EQ(s.TopmostAt({299, 139}), "Button");
    EXPECT_EQ(s.TopmostAt({300, 120}), "");
    EXPECT_EQ(s.TopmostAt({130, 60}), "");  // where it would be unscaled
}

struct ClickCase {
    const char* name;
    std::vector<std::pair<const char*, Vector2>> frames;  // "down" or "up" at a point, one per frame
    int clicks;
};

TEST(EventSystem, AButtonIsClickedWhenPressedAndReleasedOverIt) {
    // The button covers 70..130 by 35..65, so the first two points lie on it and the third lies
    // well clear.
    const Vector2 on{100, 50}, alsoOn{110, 55}, off{10, 10};
    const ClickCase cases[] = {
        {"down and up in two frames", {{"down", on}, {"up", on}}, 1},
        {"released elsewhere on the same button", {{"down", on}, {"up", alsoOn}}, 1},
        {"released off the button", {{"down", on}, {"up", off}}, 0},
        {"pressed off the button", {{"down", off}, {"up", on}}, 0},
        {"only released", {{"up", on}}, 0},
        {"two presses", {{"down", on}, {"up", on}, {"down", on}, {"up", on}}, 2},
    };
    for (const ClickCase& c : cases) {
        // A new scene for each case, so a press without its release, or a counted click, cannot
        // carry over into the next one.
        Scene s;
        s.Events();
        int clicks = 0;
        s.ButtonAt("Button", s.Canvas("Canvas"), {0, 0}, {60, 30}, clicks);
        for (const auto& [what, at] : c.frames) {
            // Converting to a string compares the text. Comparing the two char pointers would
            // compare addresses.
            if (std::string(what) == "down") {
                Input::PointerDown(0, at);
            } else {
                Input::PointerUp(0, at);
            }
            // One frame after each event makes the event system handle press and release
            // separately, so it has to remember what was pressed in between.
            s.Frame();
        }
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
}

TEST(EventSystem, ATapWithinOneFrameIsAWholeClick) {
    Scene s;
    s.Events();
    int clicks = 0;
    s.ButtonAt("Button", s.Canvas("Canvas"), {0, 0}, {60, 30}, clicks);
    // Press and release are both there when the event system looks, so it cannot rely on finding
    // the pointer still held down.
    s.Tap({100, 50});
    EXPECT_EQ(clicks, 1);
    s.Frame();
    EXPECT_EQ(clicks, 1);  // the edges last one frame
}

TEST(EventSystem, TheClickReachesTheButtonThroughItsLabelButNotThroughACover) {
    Scene s;
    s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    int clicks = 0;
    UI::Button& button = s.ButtonAt("Button", canvas, {-50, 0}, {80, 40}, clicks);
    // The label is a raycast target of its own in front of the button's image. The click counts
    // because the label is a child of the button and the event goes up to it.
    GameObject& label = GameObject::Create("Label", &button.gameObject(), true);
    label.rectTransform()->SetSizeDelta({40, 20});
    label.AddComponent<UI::Text>().text = "重试";
    s.Tap({50, 50});  // on the label, at the button's centre
    EXPECT_EQ(clicks, 1);
    // The cover takes the hit but is a child of the canvas, not of the button, so going up from it
    // does not lead to the button. It spans 40..60 in both directions, which leaves {20, 50} free.
    s.Box("Cover", canvas, {-50, 0}, {20, 20});  // a later raycast target over the button's centre
    s.Tap({50, 50});
    EXPECT_EQ(clicks, 1);
    s.Tap({20, 50});  // the part of the button left uncovered
    EXPECT_EQ(clicks, 2);
}

TEST(EventSystem, AButtonThatIsNotInteractableDisabledOrHiddenTakesNoClick) {
    Scene s;
    s.Events();
    int clicks = 0;
    UI::Button& button = s.ButtonAt("Button", s.Canvas("Canvas"), {0, 0}, {60, 30}, clicks);
    // The three states are tried one at a time, each undone before the next, so that no tap is
    // refused for two reasons at once.
    button.interactable = false;
    s.Tap({100, 50});
    button.interactable = true;
    button.SetEnabled(false);
    s.Tap({100, 50});
    button.SetEnabled(true);
    button.gameObject().SetActive(false);
    s.Tap({100, 50});
    EXPECT_EQ(clicks, 0);
    button.gameObject().SetActive(true);
    // With everything restored the same tap counts, which shows that the zero above came from the
    // states and not from a missed point.
    s.Tap({100, 50});
    EXPECT_EQ(clicks, 1);
}

TEST(EventSystem, AClickThatHidesItsPanelOrDestroysItsButtonEndsCleanly) {
    Scene s;
    s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    GameObject& panel = s.Box("Panel", canvas, {0, 0}, {200, 100});
    int clicks = 0;
    UI::Button& hide = s.ButtonAt("Hide", panel, {-50, 0}, {40, 40}, clicks);
    // Runs after the counting listener, while the click is still being delivered, and deactivates
    // the very button that is handling it.
    hide.onClick.AddListener([&panel] { panel.SetActive(false); });
    UI::Button& destroy = s.ButtonAt("Destroy", canvas, {50, 0}, {40, 40}, clicks);
    // The destroy is deferred, so the button outlives its own click. By the time Tap returns the
    // frame has ended and the lookup by name finds nothing.
    destroy.onClick.AddListener([&destroy] { Object::Destroy(&destroy.gameObject()); });
    s.Tap({50, 50});
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(s.TopmostAt({50, 50}), "");
    s.Tap({150, 50});
    EXPECT_EQ(GameObject::Find("Destroy"), nullptr);
    EXPECT_EQ(clicks, 2);
}

TEST(EventSystem, WithoutAnEventSystemOrWithTwoAButtonIsClickedAtMostOnce) {
    Scene s;
    int clicks = 0;
    s.ButtonAt("Button", s.Canvas("Canvas"), {0, 0}, {60, 30}, clicks);
    s.Tap({100, 50});
    EXPECT_EQ(clicks, 0);
    s.Events();
    // Both systems see the same input, but the tap must be handled by one of them. The count would
    // be 2 if each delivered it.
    GameObject::Create("SecondEventSystem").AddComponent<EventSystem>();
    s.Tap({100, 50});
    EXPECT_EQ(clicks, 1);
}

// Receives every pointer event, to show the order and the objects they reach.
struct Recorder : Component,
                  EventSystems::IPointerDownHandler,
                  EventSystems::IPointerUpHandler,
                  EventSystems::IPointerClickHandler {
    std::string TypeName() const override { return "Recorder"; }
    void OnPointerDown(PointerEventData&) override { log->push_back(gameObject().name() + " down"); }
    void OnPointerUp(PointerEventData&) override { log->push_back(gameObject().name() + " up"); }
    void OnPointerClick(PointerEventData&) override { log->push_back(gameObject().name() + " click"); }
    // Set by the test before the first event, since the handlers use it without a check. The
    // entries carry the name of the object the recorder sits on, not of the one that was hit.
    std::vector<std::string>* log = nullptr;
};

TEST(EventSystem, DownUpAndClickGoToTheNearestHandlerAboveTheHit) {
    Scene s;
    s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    GameObject& outer = s.Box("Outer", canvas, {0, 0}, {100, 60});
    std::vector<std::string> log;
    outer.AddComponent<Recorder>().log = &log;
    s.Box("Inner", outer, {0, 0}, {40, 20});  // no handler of its own: the events go up to Outer
    Input::PointerDown(0, {100, 50});
    s.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Outer down"}));
    // This point is on "Outer", which covers 50..150, but off "Inner", which covers 80..120. Press
    // and release hit different objects, yet both lead up to the same handler, so the click is
    // still delivered, after the up.
    Input::PointerUp(0, {60, 50});
    s.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Outer down", "Outer up", "Outer click"}));
}

}  // namespace
