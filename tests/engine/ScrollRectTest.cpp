// Scroll views and scroll bars: normalised positions both ways, the spring and clamping back into bounds,
// inertia, the wheel, linked scroll bars, dragging a handle, and content no larger than its viewport.
#include <gtest/gtest.h>

#include <cmath>

#include "UiScene.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::UI;
using Engine::EventSystems::PointerEventData;

namespace {

constexpr double kFrame = 1.0 / 60;

// A 100 x 100 view (pivot in the middle, so its space runs from -50 to 50) over content hung from its top
// edge: `contentSize` large, its top at the view's top.
struct ScrollFixture {
    World world;
    GameObject* view = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;

    explicit ScrollFixture(Vector2 contentSize,
                           ScrollRect::MovementType movement = ScrollRect::MovementType::Elastic) {
        view = &GameObject::Create("View", nullptr, true);
        view->rectTransform()->SetSizeDelta({100, 100});
        content = GameObject::Create("Content", view, true).rectTransform();
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({0, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta(contentSize);
        scroll = &view->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->movementType = movement;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    PointerEventData Pointer(Vector2 at) {
        PointerEventData data;
        data.position = at;
        data.pressPosition = at;
        return data;
    }
};

TEST(ScrollRect, NormalizedPositionsRoundTrip) {
    ScrollFixture f({300, 300});
    // At the start the content's top left is at the view's top left: left end, top end.
    EXPECT_FLOAT_EQ(f.scroll->horizontalNormalizedPosition(), 0);
    EXPECT_FLOAT_EQ(f.scroll->verticalNormalizedPosition(), 1);
    const float values[] = {0, 0.25f, 0.5f, 0.8f, 1, 1.5f, -0.5f};
    for (float v : values) {
        f.scroll->SetNormalizedPosition({v, v});
        Vector2 got = f.scroll->normalizedPosition();
        EXPECT_NEAR(got.x, v, 1e-4) << v;
        EXPECT_NEAR(got.y, v, 1e-4) << v;
    }
    // Where the content is for one of them: 200 of its 300 are hidden, a quarter of that scrolled.
    f.scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(f.content->anchoredPosition().y, 150, 1e-3);
    f.scroll->SetHorizontalNormalizedPosition(0.25f);
    EXPECT_NEAR(f.content->anchoredPosition().x, -50, 1e-3);  // a quarter of the hidden 200 to the left
}

TEST(ScrollRect, ContentNoLargerThanItsViewportNeverDividesByZero) {
    struct Case {
        const char* name;
        Vector2 contentSize;
    };
    const Case cases[] = {{"smaller", {40, 60}}, {"same size", {100, 100}}, {"zero", {0, 0}}};
    for (const Case& c : cases) {
        ScrollFixture f(c.contentSize);
        auto& barObject = GameObject::Create("Bar", nullptr, true);
        auto& bar = barObject.AddComponent<Scrollbar>();
        f.scroll->SetVerticalScrollbar(&bar);
        Vector2 before = f.content->anchoredPosition();
        f.scroll->SetNormalizedPosition({0.5f, 0.5f});
        EXPECT_EQ(f.content->anchoredPosition(), before) << c.name;  // nothing to scroll
        Vector2 n = f.scroll->normalizedPosition();
        EXPECT_TRUE(n.x == 0 || n.x == 1) << c.name;
        EXPECT_TRUE(n.y == 0 || n.y == 1) << c.name;
        f.Frames(30);
        EXPECT_TRUE(std::isfinite(f.content->anchoredPosition().x) &&
                    std::isfinite(f.content->anchoredPosition().y))
            << c.name;
        EXPECT_FLOAT_EQ(bar.size(), 1) << c.name;
        EXPECT_TRUE(std::isfinite(bar.value())) << c.name;
    }
}

TEST(ScrollRect, ElasticContentPulledPastTheEndSpringsBackOverFrames) {
    ScrollFixture f({100, 300});
    f.scroll->vertical = true;
    f.scroll->horizontal = false;
    PointerEventData drag = f.Pointer({0, 0});
    f.scroll->OnBeginDrag(drag);
    drag.position = {0, -200};  // pulls the content down, past its top end
    f.scroll->OnDrag(drag);
    float pulled = f.content->anchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -100);  // the rubber band gives less than the pointer moved
    f.scroll->OnEndDrag(drag);
    float last = pulled;
    for (int i = 0; i < 20; ++i) {
        f.Frames(1);
        float y = f.content->anchoredPosition().y;
        EXPECT_GE(y, last - 1e-4) << "frame " << i;  // always towards the end, never past it
        EXPECT_LE(y, 0.0f) << "frame " << i;
        last = y;
    }
    f.Frames(60);
    EXPECT_NEAR(f.content->anchoredPosition().y, 0, 0.5);
    EXPECT_EQ(f.scroll->velocity, (Vector2{0, 0}));
}

TEST(ScrollRect, ClampedContentStopsAtTheEndAndReturnsInOneFrame) {
    ScrollFixture f({100, 300}, ScrollRect::MovementType::Clamped);
    PointerEventData drag = f.Pointer({0, 0});
    f.scroll->OnBeginDrag(drag);
    drag.position = {0, -200};
    f.scroll->OnDrag(drag);
    EXPECT_NEAR(f.content->anchoredPosition().y, 0, 1e-3);  // held at the top end
    drag.position = {0, 500};
    f.scroll->OnDrag(drag);
    EXPECT_NEAR(f.content->anchoredPosition().y, 200, 1e-3);  // and at the bottom end
    f.scroll->OnEndDrag(drag);
    // Moved out of bounds by code: back at the end in the next frame.
    f.content->SetAnchoredPosition({0, -80});
    f.Frames(1);
    EXPECT_NEAR(f.content->anchoredPosition().y, 0, 1e-3);
}

TEST(ScrollRect, InertiaDecaysByTheDecelerationRatePerSecond) {
    ScrollFixture f({100, 100000}, ScrollRect::MovementType::Unrestricted);
    f.scroll->velocity = {0, 1000};
    float start = f.content->anchoredPosition().y;
    f.Frames(60);
    EXPECT_NEAR(f.scroll->velocity.y, 1000 * 0.135f, 2);      // one second kept 13.5 %
    EXPECT_GT(f.content->anchoredPosition().y - start, 400);  // and carried the content along
    f.Frames(240);
    EXPECT_EQ(f.scroll->velocity.y, 0);  // slower than one unit a second is a stop
    float stopped = f.content->anchoredPosition().y;
    f.Frames(5);
    EXPECT_EQ(f.content->anchoredPosition().y, stopped);

    f.scroll->inertia = false;
    f.scroll->velocity = {0, 1000};
    f.Frames(1);
    EXPECT_EQ(f.scroll->velocity.y, 0);
    EXPECT_EQ(f.content->anchoredPosition().y, stopped);
}

TEST(ScrollRect, MovesInRealTimeWhileTheGameIsPaused) {
    ScrollFixture f({100, 100000}, ScrollRect::MovementType::Unrestricted);
    f.world.timeScale = 0;
    f.scroll->velocity = {0, 600};
    float start = f.content->anchoredPosition().y;
    f.Frames(1);
    EXPECT_GT(f.content->anchoredPosition().y - start, 5);  // about 600 / 60
    EXPECT_LT(f.scroll->velocity.y, 600);
}

TEST(ScrollRect, ADragLeavesVelocityThatCarriesOnAfterTheRelease) {
    ScrollFixture f({100, 3000});
    f.scroll->horizontal = false;
    f.scroll->SetVerticalNormalizedPosition(0.5f);
    PointerEventData drag = f.Pointer({0, 0});
    f.scroll->OnInitializePotentialDrag(drag);
    f.scroll->OnBeginDrag(drag);
    for (int i = 1; i <= 10; ++i) {
        drag.position = {0, 10.0f * static_cast<float>(i)};
        f.scroll->OnDrag(drag);
        f.Frames(1);
    }
    EXPECT_GT(f.scroll->velocity.y, 100);  // 600 units a second, smoothed
    f.scroll->OnEndDrag(drag);
    float released = f.content->anchoredPosition().y;
    f.Frames(10);
    EXPECT_GT(f.content->anchoredPosition().y, released);
    f.scroll->StopMovement();
    EXPECT_EQ(f.scroll->velocity, (Vector2{0, 0}));
    PointerEventData press = f.Pointer({0, 0});
    f.scroll->velocity = {0, 50};
    f.scroll->OnInitializePotentialDrag(press);  // a new press stops the content
    EXPECT_EQ(f.scroll->velocity, (Vector2{0, 0}));
}

TEST(ScrollRect, TheWheelScrollsBySensitivityAlongTheAxisItHas) {
    ScrollFixture f({100, 1000}, ScrollRect::MovementType::Clamped);
    f.scroll->horizontal = false;
    f.scroll->scrollSensitivity = 20;
    std::vector<Vector2> heard;
    f.scroll->onValueChanged.AddListener([&](Vector2 v) { heard.push_back(v); });
    f.Frames(1);
    heard.clear();
    PointerEventData wheel;
    wheel.scrollDelta = {0, -1};  // towards the user: further down the content
    f.scroll->OnScroll(wheel);
    EXPECT_NEAR(f.content->anchoredPosition().y, 20, 1e-3);
    wheel.scrollDelta = {3, 0};  // a sideways wheel scrolls a vertical-only view too
    f.scroll->OnScroll(wheel);
    EXPECT_NEAR(f.content->anchoredPosition().y, 80, 1e-3);
    wheel.scrollDelta = {0, 5};  // away from the user: back up, and held at the top
    f.scroll->OnScroll(wheel);
    EXPECT_NEAR(f.content->anchoredPosition().y, 0, 1e-3);
    wheel.scrollDelta = {0, -2};
    f.scroll->OnScroll(wheel);
    f.Frames(1);
    ASSERT_EQ(heard.size(), 1u);  // one change told per frame, with the new position
    EXPECT_NEAR(heard[0].y, 1 - 40.0f / 900, 1e-5);
}

TEST(ScrollRect, ScrollbarsAreLinkedBothWays) {
    ScrollFixture f({400, 300});
    GameObject& track = GameObject::Create("Track", nullptr, true);
    auto& vertical = track.AddComponent<Scrollbar>();
    vertical.SetDirection(Scrollbar::Direction::BottomToTop);
    RectTransform* handle = GameObject::Create("Handle", &track, true).rectTransform();
    vertical.SetHandleRect(handle);
    auto& horizontal = GameObject::Create("HTrack", nullptr, true).AddComponent<Scrollbar>();
    f.scroll->SetVerticalScrollbar(&vertical);
    f.scroll->SetHorizontalScrollbar(&horizontal);
    f.Frames(1);
    EXPECT_NEAR(vertical.size(), 100.0f / 300, 1e-5);
    EXPECT_NEAR(horizontal.size(), 100.0f / 400, 1e-5);
    EXPECT_FLOAT_EQ(vertical.value(), 1);
    EXPECT_NEAR(handle->anchorMin().y, 2.0f / 3, 1e-5);  // at the top of its track
    EXPECT_NEAR(handle->anchorMax().y, 1, 1e-5);

    vertical.SetValue(0);  // the bar moves the content
    EXPECT_NEAR(f.scroll->verticalNormalizedPosition(), 0, 1e-4);
    EXPECT_NEAR(f.content->anchoredPosition().y, 200, 1e-3);
    horizontal.SetValue(0.5f);
    EXPECT_NEAR(f.scroll->horizontalNormalizedPosition(), 0.5f, 1e-4);

    f.scroll->SetVerticalNormalizedPosition(0.75f);  // and the content the bar
    f.Frames(1);
    EXPECT_NEAR(vertical.value(), 0.75f, 1e-4);

    // Unlinked, the bar no longer moves the content.
    f.scroll->SetVerticalScrollbar(nullptr);
    vertical.SetValue(0.1f);
    EXPECT_NEAR(f.scroll->verticalNormalizedPosition(), 0.75f, 1e-4);
    EXPECT_EQ(vertical.onValueChanged.listenerCount(), 0u);
}

TEST(Scrollbar, StepsSizeAndHandleAnchors) {
    World world;
    auto& bar = GameObject::Create("Bar", nullptr, true).AddComponent<Scrollbar>();
    RectTransform* handle = GameObject::Create("Handle", &bar.gameObject(), true).rectTransform();
    bar.SetHandleRect(handle);
    bar.SetSize(0.25f);
    std::vector<float> heard;
    bar.onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    bar.SetValue(0.5f);
    EXPECT_NEAR(handle->anchorMin().x, 0.375f, 1e-6);
    EXPECT_NEAR(handle->anchorMax().x, 0.625f, 1e-6);
    EXPECT_EQ(handle->anchorMin().y, 0);
    EXPECT_EQ(handle->anchorMax().y, 1);
    bar.SetDirection(Scrollbar::Direction::RightToLeft);
    EXPECT_NEAR(handle->anchorMin().x, 0.375f, 1e-6);
    bar.SetValue(0);
    EXPECT_NEAR(handle->anchorMin().x, 0.75f, 1e-6);  // value 0 is at the right end
    bar.SetNumberOfSteps(3);
    bar.SetValue(0.3f);
    EXPECT_FLOAT_EQ(bar.value(), 0.5f);
    bar.SetValue(0.4f);  // the same step: no change told
    bar.SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(bar.value(), 0.5f);
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 0, 0.5f}));
    bar.SetSize(7);
    EXPECT_EQ(bar.size(), 1);
}

TEST(Scrollbar, DraggingTheHandleSetsTheValue) {
    World world;
    GameObject& track = GameObject::Create("Track", nullptr, true);
    track.rectTransform()->SetSizeDelta({200, 20});
    track.rectTransform()->SetPivot({0, 0});  // the track runs from 0 to 200
    auto& bar = track.AddComponent<Scrollbar>();
    RectTransform* handle = GameObject::Create("Handle", &track, true).rectTransform();
    handle->SetSizeDelta({0, 0});
    bar.SetHandleRect(handle);
    bar.SetSize(0.25f);  // 50 wide, 150 to travel
    bar.SetValue(0);
    PointerEventData drag;
    drag.pressPosition = drag.position = {10, 10};  // on the handle, 15 left of its centre
    bar.OnBeginDrag(drag);
    drag.position = {10 + 75, 10};
    bar.OnDrag(drag);
    EXPECT_NEAR(bar.value(), 0.5f, 1e-5);
    drag.position = {500, 10};
    bar.OnDrag(drag);
    EXPECT_FLOAT_EQ(bar.value(), 1);
    // A press beside the handle centres it on the pointer.
    drag.pressPosition = drag.position = {25 + 75, 10};
    bar.SetValue(1);
    bar.OnBeginDrag(drag);
    bar.OnDrag(drag);
    EXPECT_NEAR(bar.value(), 0.5f, 1e-5);
    // A handle filling the track has nowhere to go.
    bar.SetSize(1);
    drag.position = {0, 10};
    bar.OnDrag(drag);
    EXPECT_NEAR(bar.value(), 0.5f, 1e-5);
    bar.interactable = false;
    bar.SetSize(0.25f);
    bar.OnDrag(drag);
    EXPECT_NEAR(bar.value(), 0.5f, 1e-5);
}

TEST(ScrollRect, ASceneNamesItsFieldsAndScrollbars) {
    RegisterWidgetComponents();
    World world;
    SceneLoader::Load(nlohmann::json::parse(R"({"objects": [{"name": "View", "rect": true,
        "components": [{"type": "ScrollRect", "fields": {"content": "View/Content", "viewport": "View",
            "horizontal": false, "movementType": "Clamped", "elasticity": 0.2, "inertia": false,
            "decelerationRate": 0.5, "scrollSensitivity": 30, "verticalScrollbar": "Bar"}}],
        "children": [{"name": "Content", "rect": true, "transform": {"sizeDelta": [100, 400]}}]},
      {"name": "Bar", "rect": true, "components": [{"type": "Scrollbar", "fields": {"handleRect": "Bar/Handle",
            "direction": "TopToBottom", "size": 0.5, "numberOfSteps": 4, "value": 0.4, "interactable": false}}],
        "children": [{"name": "Handle", "rect": true}]}]})"));
    auto* scroll = GameObject::Find("View")->GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->content.get(), GameObject::Find("View/Content")->rectTransform());
    EXPECT_EQ(scroll->viewport.get(), GameObject::Find("View")->rectTransform());
    EXPECT_FALSE(scroll->horizontal);
    EXPECT_TRUE(scroll->vertical);
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Clamped);
    EXPECT_FLOAT_EQ(scroll->elasticity, 0.2f);
    EXPECT_FALSE(scroll->inertia);
    EXPECT_FLOAT_EQ(scroll->decelerationRate, 0.5f);
    EXPECT_FLOAT_EQ(scroll->scrollSensitivity, 30);
    auto* bar = GameObject::Find("Bar")->GetComponent<Scrollbar>();
    EXPECT_EQ(scroll->verticalScrollbar(), bar);
    EXPECT_EQ(bar->handleRect(), GameObject::Find("Bar/Handle")->rectTransform());
    EXPECT_EQ(bar->direction(), Scrollbar::Direction::TopToBottom);
    EXPECT_EQ(bar->numberOfSteps(), 4);
    EXPECT_FALSE(bar->interactable);
    EXPECT_EQ(bar->onValueChanged.listenerCount(), 1u);  // linked once, though set up twice
    world.Step(kFrame);
    bar->SetValue(0);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
}

}  // namespace

namespace {

// Through the event system: a 100 x 50 view in the middle of a 200 x 100 screen (canvas units are pixels),
// its content 200 high hung from its top, and a vertical scroll bar beside it.
struct ScrollScene : UiTest::UiScene {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    Scrollbar* bar = nullptr;
    ScrollScene() {
        Events();
        GameObject& canvas = Canvas("Canvas");
        GameObject& view = Box("View", canvas, {0, 0}, {100, 50});
        content = Box("Content", view, {0, 0}, {100, 200}, false).rectTransform();
        content->SetAnchorMin({0.5f, 1});
        content->SetAnchorMax({0.5f, 1});
        content->SetPivot({0.5f, 1});
        scroll = &view.AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
        scroll->movementType = ScrollRect::MovementType::Clamped;
        GameObject& track = Box("Track", canvas, {80, 0}, {10, 100});
        bar = &track.AddComponent<Scrollbar>();
        bar->SetDirection(Scrollbar::Direction::BottomToTop);
        GameObject& handle = Box("Handle", track, {0, 0}, {0, 0});
        bar->SetHandleRect(handle.rectTransform());
        scroll->SetVerticalScrollbar(bar);
        Frame();
    }
};

TEST(ScrollRectEvents, APointerDragMovesTheContentAndTheBar) {
    ScrollScene s;
    EXPECT_FLOAT_EQ(s.bar->value(), 1);
    EXPECT_NEAR(s.bar->size(), 0.25f, 1e-5);
    s.Down({100, 50});
    for (int y = 55; y <= 100; y += 5) s.Move({100, static_cast<float>(y)});  // up: further down the list
    float dragged = s.content->anchoredPosition().y;
    EXPECT_GT(dragged, 30);  // the pointer's movement past the drag threshold
    EXPECT_LE(dragged, 50);
    s.Up({100, 100});
    for (int i = 0; i < 30; ++i) s.Frame();
    EXPECT_GT(s.content->anchoredPosition().y, dragged);     // inertia carried it on
    EXPECT_LE(s.content->anchoredPosition().y, 150 + 1e-3);  // and the end held it
    EXPECT_NEAR(s.bar->value(), 1 - s.content->anchoredPosition().y / 150, 1e-4);
}

TEST(ScrollRectEvents, TheWheelOverTheViewScrollsIt) {
    ScrollScene s;
    s.scroll->scrollSensitivity = 10;
    s.Move({100, 50});
    Input::Scroll({0, -2});
    s.Frame();
    EXPECT_NEAR(s.content->anchoredPosition().y, 20, 1e-3);
    EXPECT_NEAR(s.bar->value(), 1 - 20.0f / 150, 1e-4);
}

TEST(ScrollRectEvents, DraggingTheBarsHandleScrollsTheContent) {
    ScrollScene s;
    // The handle covers the top quarter of the track: 75 to 100 on screen, centred at 87.5.
    s.Down({180, 87.5f});
    for (int y = 85; y >= 50; y -= 5) s.Move({180, static_cast<float>(y) - 0.0f});
    s.Move({180, 50});
    s.Up({180, 50});
    // The handle's centre followed the pointer down by 37.5 of the 75 it can travel.
    EXPECT_NEAR(s.bar->value(), 0.5f, 1e-3);
    EXPECT_NEAR(s.content->anchoredPosition().y, 75, 0.2);
}

}  // namespace
