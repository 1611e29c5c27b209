// Hit tests with touch filters and canvas groups, and the pointer events of the input module: enter and
// exit, the drag threshold, drags that take a press away from a button, scrolls, and the frame order.
#include <gtest/gtest.h>

#include "UiScene.h"
#include "engine/Camera.h"
#include "engine/RectTransformUtility.h"
#include "engine/ui/Button.h"
#include "engine/ui/ExecuteEvents.h"

using namespace Engine;
using Engine::EventSystems::PointerEventData;
using UiTest::UiScene;

namespace {

// A touch filter that lets points left of `limit` hit and sends the others through.
struct LeftOf : Component, UI::ICanvasRaycastFilter {
    std::string TypeName() const override { return "LeftOf"; }
    bool IsRaycastLocationValid(Vector2 p, const Camera*) const override { return p.x < limit; }
    float limit = 0;
};

UI::Button& ClickCounter(GameObject& go, int& clicks) {
    auto& button = go.AddComponent<UI::Button>();
    button.onClick.AddListener([&clicks] { ++clicks; });
    return button;
}

TEST(Raycast, TheTopmostAcceptedTargetWins) {
    UiScene s;
    s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    s.Box("Bottom", canvas, {0, 0}, {200, 100});
    // Row y 70..90 (canvas centre 100,50; boxes 20 wide centred at x).
    s.Box("Lower", canvas, {-90 + 10, 30}, {20, 20});
    s.Box("Upper", canvas, {-90 + 15, 30}, {20, 20});  // later sibling over Lower's right part
    s.Box("NotTarget", canvas, {-50, 30}, {20, 20}).GetComponent<UI::Image>()->raycastTarget = false;
    s.Box("Inactive", canvas, {-20, 30}, {20, 20}).SetActive(false);
    s.Box("Disabled", canvas, {10, 30}, {20, 20}).GetComponent<UI::Image>()->SetEnabled(false);
    s.Box("Transparent", canvas, {40, 30}, {20, 20}).GetComponent<UI::Image>()->color = {1, 1, 1, 0};
    // Row y 40..60: touch filters.
    GameObject& filtered = s.Box("Filtered", canvas, {-70, 0}, {40, 20});  // x 10..50
    filtered.AddComponent<LeftOf>().limit = 30;
    GameObject& rejecting = s.Box("RejectingParent", canvas, {-20, 0}, {20, 20}, false);  // x 70..90
    rejecting.AddComponent<LeftOf>().limit = 0;
    s.Box("UnderRejecting", rejecting, {0, 0}, {20, 20});
    GameObject& offFilter = s.Box("OffFilter", canvas, {20, 0}, {20, 20});  // x 110..130
    offFilter.AddComponent<LeftOf>().SetEnabled(false);                     // a disabled filter has no say
    // Row y 10..30: canvas groups.
    GameObject& through = s.Box("PassThrough", canvas, {-70, -30}, {40, 20}, false);  // x 10..50
    through.AddComponent<UI::CanvasGroup>().blocksRaycasts = false;
    s.Box("InPassThrough", through, {0, 0}, {40, 20});
    GameObject& own = s.Box("OwnGroup", through, {0, 0}, {20, 20}, false);  // x 20..40, ignores the parent
    auto& ownGroup = own.AddComponent<UI::CanvasGroup>();
    ownGroup.ignoreParentGroups = true;
    s.Box("InOwnGroup", own, {0, 0}, {10, 20});                                   // x 25..35
    GameObject& offGroup = s.Box("OffGroup", canvas, {0, -30}, {20, 20}, false);  // x 90..110
    auto& disabledGroup = offGroup.AddComponent<UI::CanvasGroup>();
    disabledGroup.blocksRaycasts = false;
    disabledGroup.SetEnabled(false);
    s.Box("InOffGroup", offGroup, {0, 0}, {20, 20});
    GameObject& locked = s.Box("Locked", canvas, {50, -30}, {20, 20});  // x 140..160
    locked.AddComponent<UI::Button>().interactable = false;

    struct Case {
        Vector2 at;
        const char* topmost;
    };
    const Case cases[] = {
        {{12, 80}, "Lower"},        {{28, 80}, "Upper"},  {{50, 80}, "Bottom"},  // raycastTarget off
        {{80, 80}, "Bottom"},                                                    // inactive
        {{110, 80}, "Bottom"},                                                   // disabled graphic
        {{140, 80}, "Transparent"},                        // alpha 0 still catches the pointer
        {{20, 50}, "Filtered"},     {{40, 50}, "Bottom"},  // the filter sends it through
        {{80, 50}, "Bottom"},                              // a parent's filter counts for its children
        {{120, 50}, "OffFilter"},   {{12, 20}, "Bottom"},  // blocksRaycasts false on the parent group
        {{22, 20}, "Bottom"},       // OwnGroup has no graphic of its own where InOwnGroup is not
        {{30, 20}, "InOwnGroup"},   // ignoreParentGroups: the blocking parent group has no say
        {{100, 20}, "InOffGroup"},  // a disabled group has no say
        {{150, 20}, "Locked"},      // a button that is not interactable still takes the hit
    };
    for (const Case& c : cases) EXPECT_EQ(s.TopmostAt(c.at), c.topmost) << "at " << c.at.x << ", " << c.at.y;
    // A group that blocks ends its children's pass-through once it stops ignoring its parents.
    ownGroup.ignoreParentGroups = false;
    EXPECT_EQ(s.TopmostAt({30, 20}), "Bottom");
}

TEST(Raycast, TurnedAndScaledParentsAreHitWhereTheirCornersLie) {
    // Screen 400x200 over a 200x100 reference: the canvas scale is 2, so canvas centre (100, 50) is pixel
    // (200, 100).
    UiScene s(400, 200);
    s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    // A parent scaled 2x around the centre holds a 20x10 box 20 of its units to the right: canvas x
    // 120..160, y 40..60, pixels 240..320 x 80..120.
    GameObject& scaled = s.Box("Scaled", canvas, {0, 0}, {10, 10}, false);
    scaled.transform().SetLocalScale({2, 2, 1});
    s.Box("InScaled", scaled, {20, 0}, {20, 10});
    // Over it, a culled image: neither drawn nor hit.
    s.Box("Culled", canvas, {21, 0}, {10, 10}).GetComponent<UI::Image>()->cull = true;
    // A parent turned 90 degrees about the screen's normal, at canvas (40, 50), holds a 40x10 box: upright
    // it would cover canvas x 20..60, y 45..55; turned it covers x 35..45, y 30..70 (pixels 70..90
    // x 60..140).
    GameObject& turned = s.Box("Turned", canvas, {-60, 0}, {10, 10}, false);
    turned.transform().SetLocalEulerAngles({0, 0, 90});
    s.Box("InTurned", turned, {0, 0}, {40, 10});
    // Mirrored (scale -1 on x) about canvas x 160: a box 10 units right of the mirror's pivot lands left of
    // it, canvas x 145..155 (pixels 290..310), y 80..90 (pixels 160..180).
    GameObject& mirror = s.Box("Mirror", canvas, {60, 35}, {10, 10}, false);
    mirror.transform().SetLocalScale({-1, 1, 1});
    s.Box("InMirror", mirror, {10, 0}, {10, 10});
    // A parent squashed flat holds nothing.
    GameObject& flat = s.Box("Flat", canvas, {-60, 35}, {10, 10}, false);
    flat.transform().SetLocalScale({0, 1, 1});
    s.Box("InFlat", flat, {0, 0}, {40, 10});

    struct Case {
        Vector2 at;
        const char* topmost;
    };
    const Case cases[] = {
        {{242, 100}, "InScaled"},
        {{318, 118}, "InScaled"},
        {{238, 100}, ""},
        {{322, 100}, ""},
        {{200, 100}, ""},  // the scaled parent has no graphic; its box sits right
                           // of its centre
        {{80, 62}, "InTurned"},
        {{80, 138}, "InTurned"},
        {{50, 100}, ""},  // where it would be upright
        {{92, 100}, ""},
        {{300, 170}, "InMirror"},
        {{330, 170}, ""},  // not right of the mirror
        {{80, 170}, ""},   // the flat box
    };
    for (const Case& c : cases) EXPECT_EQ(s.TopmostAt(c.at), c.topmost) << "at " << c.at.x << ", " << c.at.y;
}

TEST(Raycast, ACameraCanvasIsHitWhereItsCameraShowsItAndOverlaysStayOnTop) {
    for (Vector2 size : {Vector2{200, 100}, Vector2{400, 300}}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        UiScene s(int(size.x), int(size.y));
        s.Events();
        GameObject& eye = GameObject::Create("Eye");
        eye.transform().SetPosition({300, -40, -50});
        eye.transform().SetEulerAngles({10, 20, 5});
        Camera& camera = eye.AddComponent<Camera>();
        GameObject& root = s.Canvas("CameraCanvas");
        auto& canvas = *root.GetComponent<UI::Canvas>();
        canvas.renderMode = UI::RenderMode::ScreenSpaceCamera;
        canvas.worldCamera = &camera;
        canvas.planeDistance = 30;
        int clicks = 0;
        GameObject& button = s.Box("CamButton", root, {-60, 25}, {30, 20});
        ClickCounter(button, clicks);
        // Brought a third of the way to the camera along its view: in perspective it grows and moves out
        // from the screen's centre, away from where an overlay would place it.
        button.transform().SetPosition(button.transform().position() + eye.transform().forward() * -10.0f);
        const Vector2 seen = RectTransformUtility::WorldToScreenPoint(&camera, button.transform().position());
        const float scale = root.GetComponent<UI::Canvas>()->scaleFactor();
        const Vector2 asOverlay{(100 - 60) * scale, (50 + 25) * scale};
        ASSERT_GT((seen - asOverlay).magnitude(), 20 * scale);
        EXPECT_EQ(s.TopmostAt(seen), "CamButton");
        EXPECT_EQ(s.TopmostAt(asOverlay), "");
        s.Tap(seen);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(root.GetComponent<UI::GraphicRaycaster>()->eventCamera(), &camera);

        // A canvas seen through a deeper camera is drawn later, whatever its sortingOrder, so it is hit
        // first.
        GameObject& eye2 = GameObject::Create("Eye2");
        Camera& later = eye2.AddComponent<Camera>();
        later.depth = 1;
        GameObject& root2 = s.Canvas("LaterCanvas", -10);
        auto& canvas2 = *root2.GetComponent<UI::Canvas>();
        canvas2.renderMode = UI::RenderMode::ScreenSpaceCamera;
        canvas2.worldCamera = &later;
        s.Box("LaterCover", root2, {0, 0}, {200, 100});
        EXPECT_EQ(s.TopmostAt(seen), "LaterCover");
        later.depth = -1;
        EXPECT_EQ(s.TopmostAt(seen), "CamButton");

        // An overlay is drawn over every camera canvas, even with a lower sortingOrder.
        GameObject& overlay = s.Canvas("Overlay", -20);
        s.Box("Cover", overlay, {0, 0}, {200, 100});
        EXPECT_EQ(s.TopmostAt(seen), "Cover");
        EXPECT_EQ(overlay.GetComponent<UI::GraphicRaycaster>()->eventCamera(), nullptr);
    }
}

// The first hit at a screen point (the raycast result, not just its name).
EventSystems::RaycastResult FirstHitAt(Vector2 at) {
    PointerEventData data;
    data.position = at;
    std::vector<EventSystems::RaycastResult> hits;
    EventSystems::EventSystem::current()->RaycastAll(data, hits);
    return hits.empty() ? EventSystems::RaycastResult{} : hits[0];
}

TEST(Raycast, AHitsWorldPositionIsWhereTheRayMeetsTheGraphicsPlane) {
    struct Case {
        const char* name;
        Vector2 screen;
        bool camera, orthographic;
        float tilt;  // degrees the hit graphic is turned about its vertical axis
    };
    const Case cases[] = {
        {"overlay, world units are pixels", {400, 200}, false, false, 0},
        {"overlay, tilted graphic", {300, 150}, false, false, 40},
        {"perspective camera", {400, 200}, true, false, 0},
        {"perspective camera, other screen", {300, 150}, true, false, 0},
        {"perspective camera, tilted graphic", {400, 200}, true, false, 40},
        {"orthographic camera", {400, 200}, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiScene s(int(c.screen.x), int(c.screen.y));
        s.Events();
        GameObject& root = s.Canvas("Canvas");
        Camera* camera = nullptr;
        if (c.camera) {
            GameObject& eye = GameObject::Create("Eye");
            eye.transform().SetPosition({300, -40, -50});
            eye.transform().SetEulerAngles({10, 20, 5});
            camera = &eye.AddComponent<Camera>();
            camera->orthographic = c.orthographic;
            auto& canvas = *root.GetComponent<UI::Canvas>();
            canvas.renderMode = UI::RenderMode::ScreenSpaceCamera;
            canvas.worldCamera = camera;
            canvas.planeDistance = 30;
        }
        GameObject& target = s.Box("Target", root, {-20, 10}, {80, 60});
        target.transform().SetLocalEulerAngles({0, c.tilt, 0});
        const Vector2 at =
            RectTransformUtility::WorldToScreenPoint(camera, target.transform().position()) + Vector2{3, -2};
        const EventSystems::RaycastResult hit = FirstHitAt(at);
        ASSERT_EQ(hit.gameObject.get(), &target);
        // Seen at the point cast, and on the graphic's own plane.
        const Vector2 seen = RectTransformUtility::WorldToScreenPoint(camera, hit.worldPosition);
        EXPECT_NEAR(seen.x, at.x, 0.01f);
        EXPECT_NEAR(seen.y, at.y, 0.01f);
        EXPECT_NEAR(target.transform().InverseTransformPoint(hit.worldPosition).z, 0, 1e-3f);
        if (camera) {
            const Ray ray = camera->ScreenPointToRay({at.x, at.y, 0});
            EXPECT_NEAR(hit.distance, (hit.worldPosition - ray.origin).magnitude(), 1e-2f);
            EXPECT_GT(hit.distance, 0);
        } else {
            EXPECT_EQ(hit.distance, 0);
        }
    }
}

TEST(Raycast, ANonInteractableButtonTakesTheTapAndClicksNothing) {
    UiScene s;
    s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    int below = 0, locked = 0, grouped = 0;
    ClickCounter(s.Box("Below", canvas, {0, 0}, {200, 100}), below);
    ClickCounter(s.Box("Locked", canvas, {-50, 0}, {40, 40}), locked).interactable = false;
    GameObject& group = s.Box("Group", canvas, {50, 0}, {40, 40}, false);
    group.AddComponent<UI::CanvasGroup>().interactable = false;
    ClickCounter(s.Box("InGroup", group, {0, 0}, {40, 40}), grouped);
    s.Tap({50, 50});
    s.Tap({150, 50});
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(grouped, 0);
    EXPECT_EQ(below, 0);  // the locked buttons still cover it
    s.Tap({100, 90});
    EXPECT_EQ(below, 1);
    group.GetComponent<UI::CanvasGroup>()->interactable = true;
    s.Tap({150, 50});
    EXPECT_EQ(grouped, 1);
}

TEST(Raycast, WithoutAnEventSystemOrItsModuleNoWidgetHearsThePointer) {
    UiScene s;
    GameObject& canvas = s.Canvas("Canvas");
    int clicks = 0;
    ClickCounter(s.Box("Button", canvas, {0, 0}, {60, 30}), clicks);
    s.Tap({100, 50});
    EXPECT_EQ(clicks, 0);
    GameObject& bare = GameObject::Create("BareEventSystem");
    bare.AddComponent<EventSystems::EventSystem>();
    s.Tap({100, 50});
    EXPECT_EQ(clicks, 0);  // an event system without an input module reads nothing
    bare.AddComponent<EventSystems::StandaloneInputModule>();
    s.Tap({100, 50});
    EXPECT_EQ(clicks, 1);
}

// Records the pointer events it receives, with its object's name.
struct Recorder : Component,
                  EventSystems::IPointerEnterHandler,
                  EventSystems::IPointerExitHandler,
                  EventSystems::IPointerDownHandler,
                  EventSystems::IPointerUpHandler,
                  EventSystems::IPointerClickHandler,
                  EventSystems::IInitializePotentialDragHandler,
                  EventSystems::IBeginDragHandler,
                  EventSystems::IDragHandler,
                  EventSystems::IEndDragHandler,
                  EventSystems::IDropHandler,
                  EventSystems::IScrollHandler {
    std::string TypeName() const override { return "Recorder"; }
    void Note(const char* what) { log->push_back(gameObject().name() + " " + what); }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData& d) override {
        Note("click");
        lastClickCount = d.clickCount;
    }
    void OnInitializePotentialDrag(PointerEventData& d) override {
        Note("init");
        if (noThreshold) d.useDragThreshold = false;
    }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    void OnDrag(PointerEventData& d) override {
        Note("drag");
        lastDelta = d.delta;
    }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
    void OnDrop(PointerEventData&) override { Note("drop"); }
    void OnScroll(PointerEventData&) override { Note("scroll"); }
    std::vector<std::string>* log = nullptr;
    bool noThreshold = false;
    int lastClickCount = 0;
    Vector2 lastDelta;
};

using Log = std::vector<std::string>;

TEST(PointerEvents, EnterAndExitGoFromTheObjectUpToTheCommonParent) {
    Log log;  // outlives the scene, whose teardown still sends exits
    UiScene s;
    s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    GameObject& outer = s.Box("Outer", canvas, {0, 0}, {100, 60});  // x 50..150
    outer.AddComponent<Recorder>().log = &log;
    GameObject& inner = s.Box("Inner", outer, {20, 0}, {20, 20});  // x 110..130
    inner.AddComponent<Recorder>().log = &log;
    s.Move({60, 50});
    EXPECT_EQ(log, (Log{"Outer enter"}));
    log.clear();
    s.Move({120, 50});
    EXPECT_EQ(log, (Log{"Inner enter"}));  // still inside Outer: no exit and no second enter
    log.clear();
    s.Move({140, 50});
    EXPECT_EQ(log, (Log{"Inner exit"}));
    log.clear();
    s.Move({120, 50});
    s.Move({5, 5});
    EXPECT_EQ(log, (Log{"Inner enter", "Inner exit", "Outer exit"}));
    EXPECT_FALSE(s.module->IsPointerOverGameObject(-1));
}

TEST(PointerEvents, ADragBeginsOnlyPastTheThreshold) {
    Log log;  // outlives the scene, whose teardown still sends exits
    UiScene s;
    auto& events = s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    s.Box("Handle", canvas, {0, 0}, {200, 100}).AddComponent<Recorder>().log = &log;
    struct Case {
        int threshold;
        float move;  // pixels right of the press
        bool drags;
    };
    const Case cases[] = {{10, 9, false}, {10, 10, true}, {3, 3, true}, {3, 2.5f, false}, {0, 1, true}};
    s.Move({50, 50});  // entered before the presses
    for (const Case& c : cases) {
        events.pixelDragThreshold = c.threshold;
        log.clear();
        s.Down({50, 50});
        s.Move({50 + c.move, 50});
        s.Up({50 + c.move, 50});
        Log expected = c.drags ? Log{"Handle down", "Handle init",  "Handle begin", "Handle drag",
                                     "Handle up",   "Handle click", "Handle end"}
                               : Log{"Handle down", "Handle init", "Handle up", "Handle click"};
        EXPECT_EQ(log, expected) << "threshold " << c.threshold << ", move " << c.move;
    }
}

TEST(PointerEvents, AHandlerMayTurnTheThresholdOffAtThePress) {
    Log log;  // outlives the scene, whose teardown still sends exits
    UiScene s;
    s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    auto& recorder = s.Box("Knob", canvas, {0, 0}, {200, 100}).AddComponent<Recorder>();
    recorder.log = &log;
    recorder.noThreshold = true;
    s.Down({50, 50});
    log.clear();
    s.Frame();  // no movement: no drag yet
    EXPECT_TRUE(log.empty());
    s.Move({51, 50});
    EXPECT_EQ(log, (Log{"Knob begin", "Knob drag"}));
    EXPECT_EQ(recorder.lastDelta, (Vector2{1, 0}));
}

TEST(PointerEvents, DraggingAParentTakesThePressFromTheButtonInsideIt) {
    Log log;  // outlives the scene, whose teardown still sends exits
    UiScene s;
    s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    GameObject& list = s.Box("List", canvas, {0, 0}, {200, 100});
    list.AddComponent<Recorder>().log = &log;
    int clicks = 0;
    ClickCounter(s.Box("Item", list, {0, 0}, {60, 30}), clicks);
    s.Down({100, 50});
    s.Move({100, 70});
    s.Move({100, 80});
    s.Up({100, 80});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(log, (Log{"List init", "List enter", "List begin", "List drag", "List drag", "List drop",
                        "List end"}));
    log.clear();
    s.Tap({100, 50});  // without a drag the item is clicked and the list hears nothing of the press
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log, (Log{"List init"}));
}

TEST(PointerEvents, ATapIsAClickAndQuickTapsCountUp) {
    Log log;  // outlives the scene, whose teardown still sends exits
    UiScene s;
    s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    auto& recorder = s.Box("Target", canvas, {0, 0}, {200, 100}).AddComponent<Recorder>();
    recorder.log = &log;
    s.Tap({10, 10});
    EXPECT_EQ(log, (Log{"Target down", "Target init", "Target up", "Target click", "Target enter"}));
    EXPECT_EQ(recorder.lastClickCount, 1);
    s.Tap({10, 10});  // 1/60 s later
    EXPECT_EQ(recorder.lastClickCount, 2);
    for (int i = 0; i < 30; ++i) s.Frame();  // half a second
    s.Tap({10, 10});
    EXPECT_EQ(recorder.lastClickCount, 1);
}

TEST(PointerEvents, TheWheelScrollsTheHandlerUnderThePointer) {
    Log log;  // outlives the scene, whose teardown still sends exits
    UiScene s;
    s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    GameObject& view = s.Box("View", canvas, {0, 0}, {100, 100});
    view.AddComponent<Recorder>().log = &log;
    s.Box("Row", view, {0, 0}, {100, 20});
    s.Move({100, 50});
    log.clear();
    Input::Scroll({0, -1});
    s.Frame();
    EXPECT_EQ(log, (Log{"View scroll"}));
    log.clear();
    s.Frame();  // the wheel's movement lasts one frame
    EXPECT_TRUE(log.empty());
}

// Counts, in its Update, the clicks its button had heard by then.
struct ClickWatcher : Component {
    std::string TypeName() const override { return "ClickWatcher"; }
    void Update() override { seen = *clicks; }
    int* clicks = nullptr;
    int seen = -1;
};

TEST(PointerEvents, InputIsHandledBeforeTheFramesUpdates) {
    UiScene s;
    int clicks = 0;
    // Registered before the event system, so its Update runs before any Update the event system could have.
    auto& watcher = GameObject::Create("Watcher").AddComponent<ClickWatcher>();
    watcher.clicks = &clicks;
    GameObject& canvas = s.Canvas("Canvas");
    ClickCounter(s.Box("Button", canvas, {0, 0}, {60, 30}), clicks);
    s.Events();
    s.Tap({100, 50});
    EXPECT_EQ(watcher.seen, 1);
}

TEST(PointerEvents, TheFirstEnabledEventSystemIsCurrentAndOnlyItReads) {
    UiScene s;
    auto& first = s.Events();
    GameObject& second = GameObject::Create("Second");
    second.AddComponent<EventSystems::StandaloneInputModule>();
    auto& other = second.AddComponent<EventSystems::EventSystem>();
    EXPECT_EQ(EventSystems::EventSystem::current(), &first);
    GameObject& canvas = s.Canvas("Canvas");
    int clicks = 0;
    ClickCounter(s.Box("Button", canvas, {0, 0}, {60, 30}), clicks);
    s.Tap({100, 50});
    EXPECT_EQ(clicks, 1);  // not twice
    first.SetEnabled(false);
    EXPECT_EQ(EventSystems::EventSystem::current(), &other);
    s.Tap({100, 50});
    EXPECT_EQ(clicks, 2);
    first.SetEnabled(true);
    EventSystems::EventSystem::SetCurrent(&first);
    EXPECT_EQ(EventSystems::EventSystem::current(), &first);
}

TEST(PointerEvents, APressSelectsTheSelectableAndTheSubmitKeyClicksIt) {
    UiScene s;
    auto& events = s.Events();
    GameObject& canvas = s.Canvas("Canvas");
    int clicks = 0;
    auto& button = ClickCounter(s.Box("Button", canvas, {0, 0}, {60, 30}), clicks);
    s.Box("Elsewhere", canvas, {-80, 0}, {20, 20});
    s.Tap({100, 50});
    EXPECT_EQ(events.currentSelectedGameObject(), &button.gameObject());
    EXPECT_TRUE(button.hasSelection());
    Input::PressKey(KeyCode::Return);
    s.Frame();
    Input::ReleaseKey(KeyCode::Return);
    EXPECT_EQ(clicks, 2);
    s.Tap({20, 50});  // a press on something that cannot be selected ends the selection
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
    EXPECT_FALSE(button.hasSelection());
}

}  // namespace
