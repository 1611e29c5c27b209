// The small interaction widgets: the held button, the picture-stepping button, the drag relay and the
// input module's press data.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Widgets.h"
#include "ui/ConsecutiveReactButton.h"
#include "ui/CustomStandaloneInputModule.h"
#include "ui/Draggable.h"
#include "ui/LoopImagedButton.h"

using Engine::GameObject;
using Engine::EventSystems::PointerEventData;

namespace {

// A held button on a clock that the test moves by hand, with its clicks counted. No real press is
// involved: tests call the pointer handlers themselves, with data that has no event system.
struct HeldButton : ::testing::Test {
    Engine::World world;
    double now = 10;
    ConsecutiveReactButton& button =
        GameObject::Create("Hold", nullptr, true).AddComponent<ConsecutiveReactButton>();
    PointerEventData data{nullptr};
    int clicks = 0;
    void SetUp() override {
        button.SetClock([this] { return now; });
        button.onClick.AddListener([this] { ++clicks; });
        // One step before any press, so the button is already running when a test begins.
        world.Step(0.02);
    }
    // Moves the button's clock and the world by the same amount, the clock first, so the update in
    // the step sees the new time.
    void Frame(double seconds) {
        now += seconds;
        world.Step(seconds);
    }
};

}  // namespace

// Counted from the press, the clicks come at 0.03, 0.15 and 0.27 s. Each interval of 0.1 s runs
// from the frame that really clicked and not from a fixed schedule.
TEST_F(HeldButton, RepeatsInTheFirstFrameOfThePressAndAfterEachIntervalAndSwallowsTheRelease) {
    button.OnPointerDown(data);
    Frame(0.03);
    EXPECT_EQ(clicks, 1);
    for (int i = 0; i < 3; ++i) Frame(0.03);  // 0.09 s after the first
    EXPECT_EQ(clicks, 1);
    Frame(0.03);  // the first frame past 0.1 s
    EXPECT_EQ(clicks, 2);
    for (int i = 0; i < 3; ++i) Frame(0.03);
    // This is 0.09 s after the second click. Counting from the moment when that click was due,
    // 0.13 s, would already have given a third one at 0.24 s.
    EXPECT_EQ(clicks, 2);
    Frame(0.03);
    EXPECT_EQ(clicks, 3);
    button.OnPointerUp(data);
    // The hold has already clicked, so the click that comes with the release must not count again.
    button.OnPointerClick(data);  // the click of the release
    // Longer than several intervals, to show that the repeating stopped with the release.
    Frame(0.5);
    EXPECT_EQ(clicks, 3);
}

// The 30 frames last 0.6 s, enough for several repeats if they were allowed. A second press has to
// click again, so the limit is per press.
TEST_F(HeldButton, ReactOnceClicksOncePerPress) {
    button.reactOnce = true;
    int downs = 0;
    button.onPointerDown.AddListener([&] { ++downs; });
    button.OnPointerDown(data);
    for (int i = 0; i < 30; ++i) Frame(0.02);
    EXPECT_EQ(clicks, 1);
    button.OnPointerUp(data);
    button.OnPointerClick(data);
    button.OnPointerDown(data);
    Frame(0.02);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(downs, 2);
}

TEST_F(HeldButton, AClickWithoutAHoldGoesThroughOnce) {
    button.OnPointerDown(data);
    button.OnPointerUp(data);
    button.OnPointerClick(data);  // down and up within one frame: nothing repeated yet
    EXPECT_EQ(clicks, 1);
}

TEST(LoopImagedButton, StepsThroughItsPicturesAndResetsOutsideThem) {
    Engine::World world;
    auto& go = GameObject::Create("Loop", nullptr, true);
    std::vector<Engine::UI::Image*> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back(
            &GameObject::Create("P" + std::to_string(i), &go, true).AddComponent<Engine::UI::Image>());
    // The object is inactive while the button is added and its list filled, so the button's
    // start-up runs with the pictures already there.
    go.SetActive(false);
    auto& button = go.AddComponent<LoopImagedButton>();
    for (auto* p : pictures) button.images.emplace_back(p);
    button.images.emplace_back(nullptr);  // a missing picture is skipped
    go.SetActive(true);                   // created: the first picture shows
    // Writes one digit for each real picture, 1 for enabled, so a single comparison also catches
    // two pictures showing at once.
    auto shown = [&] {
        std::string s;
        for (auto* p : pictures) s += p->enabled() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shown(), "100");
    PointerEventData data{nullptr};
    button.OnPointerClick(data);
    EXPECT_EQ(shown(), "010");
    button.ShowIndexImage(2);
    EXPECT_EQ(shown(), "001");
    // The list has four entries with the null one, at indexes 0 to 3, so 4 is the first index
    // outside it.
    button.ShowIndexImage(4);  // the picture count: resets
    EXPECT_EQ(shown(), "100");
    EXPECT_EQ(button.index(), 0);
}

// Calls the handlers directly, so the order of the two events in one phase can be checked without
// a real drag.
TEST(Draggable, RelaysEachPhaseAsAPositionThenThePointerData) {
    Engine::World world;
    auto& drag = GameObject::Create("Drag", nullptr, true).AddComponent<Draggable>();
    std::vector<std::string> seen;
    drag.onDrag.AddListener([&](Engine::Vector2 p) { seen.push_back("at " + std::to_string(int(p.x))); });
    drag.onPointerDrag.AddListener(
        [&](PointerEventData& d) { seen.push_back("id " + std::to_string(d.pointerId)); });
    PointerEventData data{nullptr};
    data.position = {42, 7};
    drag.OnBeginDrag(data);  // nobody listens: nothing
    drag.OnDrag(data);
    EXPECT_EQ(seen, (std::vector<std::string>{"at 42", "id -1"}));
}

// No world step and no press come before the call, so the module has to make the data itself and
// take the position from the current input.
TEST(CustomStandaloneInputModule, GivesPressDataAtThePointerBeforeAnyPress) {
    Engine::World world;
    Engine::Input::Reset();
    Engine::Input::PointerMove({12, 34});
    auto& module = GameObject::Create("Events").AddComponent<CustomStandaloneInputModule>();
    auto data = module.GetMouseButtonDownData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->pointerId, -1);
    EXPECT_EQ(data->position, (Engine::Vector2{12, 34}));
    Engine::Input::Reset();
}
