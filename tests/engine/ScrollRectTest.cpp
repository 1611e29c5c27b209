// Scroll views and scroll bars: normalised positions both ways, the spring and clamping back into bounds,
// inertia, the wheel, linked scroll bars, dragging a handle, and content no larger than its viewport.
#include <gtest/gtest.h>

#include <cmath>

#include "UiScene.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "engine/ui/LayoutUtility.h"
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

namespace {

// A 100 x 100 scroll view holding its viewport (pivot at the top left), content hung from the viewport's
// top left, a vertical bar 20 wide along its right edge and a horizontal bar 20 high along its bottom.
struct BarsFixture {
    World world;
    ScrollRect* scroll = nullptr;
    RectTransform* view = nullptr;
    RectTransform* viewport = nullptr;
    RectTransform* content = nullptr;
    Scrollbar* hBar = nullptr;
    Scrollbar* vBar = nullptr;

    BarsFixture() {
        GameObject& root = GameObject::Create("Scroll", nullptr, true);
        view = root.rectTransform();
        view->SetSizeDelta({100, 100});
        viewport = GameObject::Create("Viewport", &root, true).rectTransform();
        viewport->SetPivot({0, 1});
        viewport->SetSizeDelta({60, 60});  // what a view left alone keeps
        content = GameObject::Create("Content", &viewport->gameObject(), true).rectTransform();
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({0, 1});
        content->SetPivot({0, 1});
        GameObject& v = GameObject::Create("VBar", &root, true);
        v.rectTransform()->SetAnchorMin({1, 0});
        v.rectTransform()->SetAnchorMax({1, 1});
        v.rectTransform()->SetPivot({1, 1});
        v.rectTransform()->SetSizeDelta({20, 0});
        vBar = &v.AddComponent<Scrollbar>();
        GameObject& h = GameObject::Create("HBar", &root, true);
        h.rectTransform()->SetAnchorMin({0, 0});
        h.rectTransform()->SetAnchorMax({1, 0});
        h.rectTransform()->SetPivot({0, 0});
        h.rectTransform()->SetSizeDelta({0, 20});
        hBar = &h.AddComponent<Scrollbar>();
        scroll = &root.AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->viewport = viewport;
        scroll->SetHorizontalScrollbar(hBar);
        scroll->SetVerticalScrollbar(vBar);
    }
    void Visibility(ScrollRect::ScrollbarVisibility mode, float spacing) {
        scroll->horizontalScrollbarVisibility = scroll->verticalScrollbarVisibility = mode;
        scroll->horizontalScrollbarSpacing = scroll->verticalScrollbarSpacing = spacing;
    }
    void Frame() { world.Step(kFrame); }
    bool hShown() const { return hBar->gameObject().activeSelf(); }
    bool vShown() const { return vBar->gameObject().activeSelf(); }
};

TEST(ScrollRect, ShowsItsBarsByTheirVisibility) {
    using V = ScrollRect::ScrollbarVisibility;
    struct Case {
        const char* name;
        V mode;
        bool horizontal;
        Vector2 contentSize;
        bool hShown, vShown;
        Vector2 viewportSize;        // after the frame
        Vector2 hBarSize, vBarSize;  // likewise
    };
    const Case cases[] = {
        {"permanent, content fits", V::Permanent, true, {50, 50}, true, true, {60, 60}, {100, 20}, {20, 100}},
        {"permanent, no horizontal scrolling",
         V::Permanent,
         false,
         {300, 300},
         false,
         true,
         {60, 60},
         {100, 20},
         {20, 100}},
        {"auto-hide, fits", V::AutoHide, true, {50, 50}, false, false, {60, 60}, {100, 20}, {20, 100}},
        // Against the viewport left alone (60 x 60).
        {"auto-hide, taller", V::AutoHide, true, {50, 300}, false, true, {60, 60}, {100, 20}, {20, 100}},
        {"auto-hide, both", V::AutoHide, true, {300, 300}, true, true, {60, 60}, {100, 20}, {20, 100}},
        {"expand, fits the whole view",
         V::AutoHideAndExpandViewport,
         true,
         {90, 90},
         false,
         false,
         {100, 100},
         {100, 20},
         {20, 100}},
        // A bar runs short of the other one while that shows, itself shown or not.
        {"expand, taller",
         V::AutoHideAndExpandViewport,
         true,
         {50, 300},
         false,
         true,
         {78, 100},
         {78, 20},
         {20, 100}},
        {"expand, wider",
         V::AutoHideAndExpandViewport,
         true,
         {300, 50},
         true,
         false,
         {100, 78},
         {100, 20},
         {20, 78}},
        {"expand, both",
         V::AutoHideAndExpandViewport,
         true,
         {300, 300},
         true,
         true,
         {78, 78},
         {78, 20},
         {20, 78}},
        // The vertical bar's room makes the content too wide.
        {"expand, vertical brings horizontal",
         V::AutoHideAndExpandViewport,
         true,
         {90, 300},
         true,
         true,
         {78, 78},
         {78, 20},
         {20, 78}},
        // The horizontal bar's room makes the content too tall.
        {"expand, horizontal brings vertical",
         V::AutoHideAndExpandViewport,
         true,
         {300, 90},
         true,
         true,
         {78, 78},
         {78, 20},
         {20, 78}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarsFixture f;
        f.Visibility(c.mode, 2);
        f.scroll->horizontal = c.horizontal;
        f.content->SetSizeDelta(c.contentSize);
        f.Frame();
        EXPECT_EQ(f.hShown(), c.hShown);
        EXPECT_EQ(f.vShown(), c.vShown);
        EXPECT_EQ(RectSizeOf(*f.viewport), c.viewportSize);
        EXPECT_EQ(RectSizeOf(*f.hBar->gameObject().rectTransform()), c.hBarSize);
        EXPECT_EQ(RectSizeOf(*f.vBar->gameObject().rectTransform()), c.vBarSize);
    }
}

TEST(ScrollRect, AnExpandingViewportFollowsItsContentFromFrameToFrame) {
    BarsFixture f;
    f.Visibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport, 0);
    // Content as wide as the viewport, whatever that is.
    f.content->SetAnchorMin({0, 1});
    f.content->SetAnchorMax({1, 1});
    f.content->SetSizeDelta({0, 50});
    f.Frame();
    EXPECT_FALSE(f.vShown());
    EXPECT_EQ(RectSizeOf(*f.viewport), (Vector2{100, 100}));
    EXPECT_FLOAT_EQ(RectSizeOf(*f.content).x, 100);

    f.content->SetSizeDelta({0, 250});  // a longer list
    f.Frame();
    EXPECT_TRUE(f.vShown());
    EXPECT_FALSE(f.hShown());  // the content narrowed with the viewport: nothing to scroll sideways
    EXPECT_EQ(RectSizeOf(*f.viewport), (Vector2{80, 100}));
    EXPECT_FLOAT_EQ(RectSizeOf(*f.content).x, 80);
    EXPECT_NEAR(f.vBar->size(), 100.0f / 250, 1e-5);

    f.content->SetSizeDelta({0, 40});  // shorter again
    f.Frame();
    EXPECT_FALSE(f.vShown());
    EXPECT_EQ(RectSizeOf(*f.viewport), (Vector2{100, 100}));
}

TEST(ScrollRect, ASceneNamesItsBarVisibilityAndSpacing) {
    RegisterWidgetComponents();
    World world;
    SceneLoader::Load(nlohmann::json::parse(R"({"objects": [{"name": "View", "rect": true,
        "components": [{"type": "ScrollRect", "fields": {"horizontalScrollbarVisibility": "AutoHide",
            "verticalScrollbarVisibility": "AutoHideAndExpandViewport", "horizontalScrollbarSpacing": -3,
            "verticalScrollbarSpacing": 4}}]}]})"));
    auto* scroll = GameObject::Find("View")->GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->horizontalScrollbarVisibility, ScrollRect::ScrollbarVisibility::AutoHide);
    EXPECT_EQ(scroll->verticalScrollbarVisibility,
              ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    EXPECT_FLOAT_EQ(scroll->horizontalScrollbarSpacing, -3);
    EXPECT_FLOAT_EQ(scroll->verticalScrollbarSpacing, 4);
}

}  // namespace

namespace {

// A scroll view in the middle of a 200 x 100 screen under a parent that is scaled or turned: its view is
// 100 x 50 (pivot in the middle), its content 100 x 400 hung from the view's top, and a vertical bar's
// track 10 x 100 beside it with a handle covering a quarter.
struct TransformedScroll : UiTest::UiScene {
    GameObject* holder = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    Scrollbar* bar = nullptr;
    RectTransform* track = nullptr;

    TransformedScroll(Vector3 scale, float turn) {
        Events();
        GameObject& canvas = Canvas("Canvas");
        holder = &Box("Holder", canvas, {0, 0}, {0, 0}, false);
        holder->transform().SetLocalScale(scale);
        holder->transform().SetLocalEulerAngles({0, 0, turn});
        view = Box("View", *holder, {0, 0}, {100, 50}, false).rectTransform();
        content = Box("Content", view->gameObject(), {0, 0}, {100, 400}, false).rectTransform();
        content->SetAnchorMin({0.5f, 1});
        content->SetAnchorMax({0.5f, 1});
        content->SetPivot({0.5f, 1});
        scroll = &view->gameObject().AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
        scroll->movementType = ScrollRect::MovementType::Unrestricted;
        scroll->inertia = false;
        track = Box("Track", *holder, {0, 0}, {10, 100}, false).rectTransform();
        bar = &track->gameObject().AddComponent<Scrollbar>();
        bar->SetDirection(Scrollbar::Direction::BottomToTop);
        bar->SetHandleRect(Box("Handle", track->gameObject(), {0, 0}, {0, 0}, false).rectTransform());
        bar->SetSize(0.25f);
        bar->SetValue(0);
        Frame();
    }
    // Where a point of the content (its own units) is on the screen.
    Vector2 OnScreen(const RectTransform& rect, Vector2 local) const {
        Vector3 p = rect.TransformPoint({local.x, local.y, 0});
        return {p.x, p.y};
    }
};

TEST(ScrollRect, ADragUnderAScaledOrTurnedParentMovesTheContentWithThePointer) {
    struct Case {
        const char* name;
        Vector3 scale;
        float turn;
    };
    const Case cases[] = {
        {"plain", {1, 1, 1}, 0},
        {"scaled up", {2, 2, 1}, 0},
        {"scaled down unevenly", {0.5f, 0.8f, 1}, 0},
        {"turned a quarter", {1, 1, 1}, 90},
        {"scaled and turned", {1.5f, 1.5f, 1}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformedScroll s(c.scale, c.turn);
        // A point of the content under the pointer stays under it through the drag.
        const Vector2 grip{10, -20};
        const Vector2 start = s.OnScreen(*s.content, grip);
        // Along the view's own y axis on the screen, 15 screen pixels.
        const Vector2 up = s.OnScreen(*s.view, {0, 1}) - s.OnScreen(*s.view, {0, 0});
        const Vector2 step = up * (15 / up.magnitude());
        PointerEventData drag;
        drag.position = drag.pressPosition = start;
        s.scroll->OnBeginDrag(drag);
        drag.position = start + step;
        s.scroll->OnDrag(drag);
        const Vector2 now = s.OnScreen(*s.content, grip);
        EXPECT_NEAR(now.x, drag.position.x, 1e-2f);
        EXPECT_NEAR(now.y, drag.position.y, 1e-2f);
        s.scroll->OnEndDrag(drag);
    }
}

TEST(Scrollbar, ItsHandleFollowsThePointerUnderAScaledOrTurnedParent) {
    struct Case {
        const char* name;
        Vector3 scale;
        float turn;
    };
    const Case cases[] = {
        {"plain", {1, 1, 1}, 0},
        {"scaled up", {2, 2, 1}, 0},
        {"scaled down", {0.5f, 0.5f, 1}, 0},
        {"turned", {1, 1, 1}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformedScroll s(c.scale, c.turn);
        RectTransform& handle = *s.bar->handleRect();
        // Grab the handle's centre and move it half the track's travel (37.5 of the track's 75 units).
        const Vector2 centre = s.OnScreen(handle, {0, 0});
        const Vector2 along = s.OnScreen(*s.track, {0, 37.5f}) - s.OnScreen(*s.track, {0, 0});
        PointerEventData drag;
        drag.pressPosition = drag.position = centre;
        s.bar->OnBeginDrag(drag);
        drag.position = centre + along;
        s.bar->OnDrag(drag);
        EXPECT_NEAR(s.bar->value(), 0.5f, 1e-3f);
        // The handle's centre is back under the pointer.
        const Vector2 now = s.OnScreen(handle, {0, 0});
        EXPECT_NEAR(now.x, drag.position.x, 1e-2f);
        EXPECT_NEAR(now.y, drag.position.y, 1e-2f);
    }
}

}  // namespace
