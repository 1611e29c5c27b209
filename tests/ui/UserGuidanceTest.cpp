// The guidance mask on a camera canvas, tapped through the event system: the hole at two screen widths,
// the skip after ten taps outside, the reset by a tap inside, the hidden hand, the circle's animation, the
// open mask on a wide screen, a scene without its camera, canvas or rig graphic; and its script face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UiScene.h"
#include "engine/rig/RigGraphic.h"
#include "engine/ui/Button.h"
#include "lua/LuaTestSupport.h"
#include "ui/UserGuidance.h"
#include "ui/UserGuidanceApi.h"

using Engine::GameObject;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// Builds a small camera-canvas scene with a button under a full-screen guidance mask, then taps it
// and checks who receives the touch. MaskScene chooses the screen size and which pieces exist,
// GuidanceScene assembles them and runs one frame, and each test moves the mask between closed,
// holed and open. IsRaycastLocationValid decides each touch: true keeps it on the mask, where it
// counts towards the skip, and false lets it fall through to the button. The fixture's clicks and
// skips count the two outcomes, so a test can tell a caught tap from one that passed.
struct MaskScene {
    int width = 1080, height = 720;
    float referenceWidth = 1080;
    bool camera = true;  // a camera on an object tagged "UICamera"
    bool canvas = true;  // the root named "Canvas"
    bool rig = true;     // the circle is a rig graphic with the animation "animation"
};

// A rig of one bone with the circle's animation and another.
std::shared_ptr<const Engine::Rig::RigData> CircleRig() {
    // Two animations are needed so that a test can put "idle" on the track and see the mask
    // replace it with "animation". Both last half a second, long enough for a restarted track to
    // be told from one that kept running.
    auto data = std::make_shared<Engine::Rig::RigData>();
    data->bones.push_back({.name = "root"});
    for (const char* name : {"animation", "idle"}) {
        Engine::Rig::RigAnimation animation;
        animation.name = name;
        animation.duration = 0.5f;
        data->animations.push_back(animation);
    }
    return data;
}

// A camera canvas named "Canvas" seen by the camera tagged "UICamera": a 200 x 100 button whose centre is at
// screen (500, 300), and over it the full-screen mask with its hand and circle (which take no touches).
struct GuidanceScene : UiTest::UiScene {
    explicit GuidanceScene(MaskScene s = {}) : UiScene(s.width, s.height) {
        GameObject& cameraObject = GameObject::Create("UICamera");
        // Without the tag the camera still exists and still renders the canvas, so the "no camera"
        // case tests the lookup by tag and not a canvas that lacks its camera.
        if (s.camera) cameraObject.SetTag("UICamera");
        camera = &cameraObject.AddComponent<Engine::Camera>();
        camera->orthographic = true;
        // The camera stands off the origin, so a hole worked out from world positions without
        // going through the camera would land in the wrong place.
        cameraObject.transform().SetPosition({3, 2, -10});

        GameObject& root = GameObject::Create(s.canvas ? "Canvas" : "Interface", nullptr, true);
        auto& c = root.AddComponent<Engine::UI::Canvas>();
        c.renderMode = Engine::UI::RenderMode::ScreenSpaceCamera;
        c.worldCamera = camera;
        c.planeDistance = 5;
        root.AddComponent<Engine::UI::CanvasScaler>().referenceResolution = {s.referenceWidth, 720};
        root.AddComponent<Engine::UI::GraphicRaycaster>();

        // Read after the scaler is added, because the button's place is given in pixels and must
        // be divided by the scale. At 1080 wide the scale is 1 and the offset from the centre is
        // (-40, -60); at 2160 wide it is 2 and the offset is (-290, -210). Both put the centre at
        // pixel (500, 300).
        const float scale = c.scaleFactor();
        const Vector2 centre{s.width / 2.0f, s.height / 2.0f};
        GameObject& buttonObject =
            Box("Button", root, {(500 - centre.x) / scale, (300 - centre.y) / scale}, {200, 100});
        button = &buttonObject.AddComponent<Engine::UI::Button>();
        button->onClick.AddListener([this] { ++clicks; });
        control = buttonObject.rectTransform();

        GameObject& maskObject = Box("Mask", root, {}, {0, 0});
        // Anchors at opposite corners with a zero size stretch the mask over the whole canvas at
        // any resolution, so the hole comes from the mask's own answer and not from its extent.
        maskObject.rectTransform()->SetAnchorMin({0, 0});
        maskObject.rectTransform()->SetAnchorMax({1, 1});
        GameObject& hand = Box("Hand", maskObject, {300, 200}, {40, 40});
        hand.GetComponent<Engine::UI::Image>()->raycastTarget = false;
        // The hand gets a depth of its own, unlike the button's, so a test can see that pointing
        // it at a control changes x and y but keeps z.
        hand.transform().SetLocalPosition({300, 200, -7});
        GameObject& circle = Box("Circle", maskObject, {-300, -200}, {80, 80}, false);
        if (s.rig) {
            auto& rig = circle.AddComponent<Engine::Rig::RigGraphic>();
            // A circle that took touches would lie above the mask and swallow taps meant for it,
            // which would then not be counted.
            rig.raycastTarget = false;
            rig.SetRigData(CircleRig());
        }
        mask = &maskObject.AddComponent<UserGuidance>();
        // Both transforms are assigned before the first frame runs, so they are in place when the
        // mask does its set-up.
        mask->handTrans = &hand.transform();
        mask->circleTrans = &circle.transform();
        mask->skipEvent.AddListener([this] { ++skips; });
        Events();
        Frame();  // set-up
    }
    Engine::RectTransform& Control() { return *control; }
    Engine::Transform& Hand() { return *mask->handTrans; }
    // Reads circleTrans on each call, so after a test points the mask at another circle, this and
    // CircleAnimation() follow to the new one. The mask must still exist.
    Engine::Transform& Circle() { return *mask->circleTrans; }
    // The animation playing on the circle's track 0, "" for none.
    std::string CircleAnimation() {
        auto* rig = Circle().gameObject().GetComponent<Engine::Rig::RigGraphic>();
        // Track 0 has no entry until something has been played, and a circle without a rig has no
        // track at all; both give the empty string. Otherwise the loop flag is part of the result,
        // for example "animation once" or "idle looping".
        Engine::Rig::TrackEntryPtr entry = rig ? rig->animationState().GetCurrent(0) : nullptr;
        if (!entry) return "";
        return entry->animationName() + (entry->loop() ? " looping" : " once");
    }

    Engine::Camera* camera = nullptr;
    Engine::UI::Button* button = nullptr;
    Engine::RectTransform* control = nullptr;
    UserGuidance* mask = nullptr;
    int clicks = 0, skips = 0;
};

// With the default 1080 x 720 screen the hole covers x from 400 to 600 and y from 250 to 350. The
// first point misses both the hole and the button, the second is the centre of both.
const Vector2 kOutside{100, 600};
const Vector2 kInside{500, 300};

// The rectangle passes through canvas scale and camera conversions in floating point, so it is
// compared within a thousandth of a pixel instead of exactly.
void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.width, want.width, 1e-3);
    EXPECT_NEAR(got.height, want.height, 1e-3);
}

}  // namespace

TEST(UserGuidance, ANewMaskCatchesEveryTouch) {
    GuidanceScene scene;
    EXPECT_EQ(scene.mask->state(), UserGuidance::State::Closed);
    for (Vector2 p : {Vector2{0, 0}, kInside, Vector2{1079, 719}}) {
        EXPECT_TRUE(scene.mask->IsRaycastLocationValid(p, nullptr)) << p.x << "," << p.y;
        EXPECT_EQ(scene.TopmostAt(p), "Mask");
    }
    // The tap lands on the button's pixels but the closed mask lies above it, so the button hears
    // nothing and the mask counts one.
    scene.Tap(kInside);
    EXPECT_EQ(scene.clicks, 0);
    EXPECT_EQ(scene.mask->clickCounter, 1);
}

TEST(UserGuidance, TheHoleIsTheControlsScreenRectangleScaledByTheScreenWidth) {
    struct Case {
        const char* name;
        MaskScene setup;
        // Expected in screen pixels as x, y, width, height. The far edges are outside: with x 400
        // and width 200, pixel 599 passes and pixel 600 is caught, and likewise 349 and 350 in
        // height.
        Rect hole;
        std::vector<Vector2> passes, caught;
    };
    // The button is 200 x 100 canvas units, so twice the reference width doubles it to 400 x 200
    // pixels around the same centre, which moves the corner from (400, 250) to (300, 200). In the
    // case with reference width 0 the caught point (650, 325) would lie inside such a doubled
    // hole, so it shows that no scaling took place.
    const std::vector<Case> cases = {
        {"1080 wide",
         {1080, 720, 1080},
         {400, 250, 200, 100},
         {{599, 349}, {401, 251}, {500, 300}},
         {{600, 300}, {399, 300}, {500, 350}, {500, 249}}},
        {"2160 wide",
         {2160, 1440, 1080},
         {300, 200, 400, 200},
         {{699, 399}, {301, 201}, {600, 300}},
         {{700, 300}, {299, 300}, {500, 400}, {500, 199}}},
        // A reference width that is no width leaves canvas units as pixels, whatever the screen.
        {"reference width 0", {2160, 1440, 0}, {400, 250, 200, 100}, {{599, 349}}, {{600, 300}, {650, 325}}},
        {"negative reference width", {1080, 720, -1080}, {400, 250, 200, 100}, {{599, 349}}, {{600, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuidanceScene scene(c.setup);
        scene.mask->OnMaskRectShow(scene.Control(), true);
        EXPECT_EQ(scene.mask->state(), UserGuidance::State::Holed);
        ExpectRect(scene.mask->mastRect, c.hole);
        for (Vector2 p : c.passes) {
            EXPECT_FALSE(scene.mask->IsRaycastLocationValid(p, nullptr)) << p.x << "," << p.y;
            // The mask also keeps its latest answer in this field, so it has to follow every query
            // and not only the first.
            EXPECT_FALSE(scene.mask->valid);
        }
        for (Vector2 p : c.caught) {
            EXPECT_TRUE(scene.mask->IsRaycastLocationValid(p, nullptr)) << p.x << "," << p.y;
            EXPECT_TRUE(scene.mask->valid);
        }
    }
}

TEST(UserGuidance, TapsInsideTheHoleReachTheControlBelowAndTapsOutsideAreCaught) {
    GuidanceScene scene;
    scene.mask->OnMaskRectShow(scene.Control(), true);
    EXPECT_EQ(scene.TopmostAt({599, 349}), "Button");
    EXPECT_EQ(scene.TopmostAt({600, 300}), "Mask");
    scene.Tap({599, 349});
    EXPECT_EQ(scene.clicks, 1);
    // A tap through the hole must not count towards the skip, even though the mask covers the
    // whole screen.
    EXPECT_EQ(scene.mask->clickCounter, 0);
    scene.Tap({600, 300});  // still on the button's pixels, but outside the hole
    EXPECT_EQ(scene.clicks, 1);
    EXPECT_EQ(scene.mask->clickCounter, 1);
}

TEST(UserGuidance, TenTapsOutsideSkipOnceAndOpenTheMask) {
    GuidanceScene scene;
    scene.mask->OnMaskRectShow(scene.Control(), true);
    // The count is checked after every tap, so a tap counted twice, on press and again on release
    // for instance, fails at the first one and not only at the end.
    for (int i = 1; i <= 9; ++i) {
        scene.Tap(kOutside);
        EXPECT_EQ(scene.mask->clickCounter, i);
    }
    EXPECT_EQ(scene.skips, 0);
    scene.Tap(kOutside);
    EXPECT_EQ(scene.skips, 1);
    // The skip sets the count back to zero as it opens the mask. From then on the mask takes no
    // touch, so the twelve further taps can neither raise the count nor fire the event again.
    EXPECT_EQ(scene.mask->clickCounter, 0);
    EXPECT_EQ(scene.mask->state(), UserGuidance::State::Open);
    EXPECT_EQ(scene.TopmostAt(kOutside), "");  // nothing below the mask there
    for (int i = 0; i < 12; ++i) scene.Tap(kOutside);
    EXPECT_EQ(scene.skips, 1);
    EXPECT_EQ(scene.mask->clickCounter, 0);
    scene.Tap({580, 340});  // the button below still takes its taps
    EXPECT_EQ(scene.clicks, 1);
    EXPECT_EQ(scene.skips, 1);
}

// Only taps outside in an unbroken row lead to a skip. Eighteen are made here with one inside
// between the two nines, and the event stays silent until the tenth after that reset.
TEST(UserGuidance, ATapInsideAfterNineOutsideStartsTheCountAgain) {
    GuidanceScene scene;
    scene.mask->OnMaskRectShow(scene.Control(), true);
    for (int i = 0; i < 9; ++i) scene.Tap(kOutside);
    scene.Tap(kInside);
    EXPECT_EQ(scene.mask->clickCounter, 0);
    EXPECT_EQ(scene.clicks, 1);
    for (int i = 0; i < 9; ++i) scene.Tap(kOutside);
    EXPECT_EQ(scene.skips, 0);
    EXPECT_EQ(scene.mask->state(), UserGuidance::State::Holed);
    scene.Tap(kOutside);
    EXPECT_EQ(scene.skips, 1);
}

TEST(UserGuidance, AMoveOrARaisedPointerIsNoTap) {
    GuidanceScene scene;
    scene.mask->OnMaskRectShow(scene.Control(), true);
    // One press, dragged by 20 pixels and released outside the hole, brings several pointer events
    // but must count once.
    scene.Down(kOutside);
    scene.Move({120, 610});
    scene.Frame();
    scene.Up({120, 610});
    EXPECT_EQ(scene.mask->clickCounter, 1);
}

TEST(UserGuidance, TheHandPointsAtTheControlAndTheCircleFollowsItOnATapOutside) {
    GuidanceScene scene;
    // Taken before the mask is shown, as the reference for both checks on z: the hand keeps its
    // depth while moving, and the circle later takes over that depth together with the hand's
    // place.
    const float handDepth = scene.Hand().position().z;
    const Vector3 circleBefore = scene.Circle().position();
    scene.mask->OnMaskRectShow(scene.Control(), true);
    const Vector3 at = scene.Control().position();
    EXPECT_TRUE(scene.Hand().gameObject().activeSelf());
    EXPECT_TRUE(scene.mask->isShowAnim);
    EXPECT_NEAR(scene.Hand().position().x, at.x, 1e-4);
    EXPECT_NEAR(scene.Hand().position().y, at.y, 1e-4);
    EXPECT_NEAR(scene.Hand().position().z, handDepth, 1e-4);
    // Showing the mask with the effect must leave the rig graphic of the circle in circleAnim,
    // ready for the first tap outside.
    EXPECT_EQ(scene.mask->circleAnim.get(),
              scene.Circle().gameObject().GetComponent<Engine::Rig::RigGraphic>());
    EXPECT_EQ(scene.Circle().position(), circleBefore);  // nothing tapped yet
    scene.Tap(kInside);
    EXPECT_EQ(scene.Circle().position(), circleBefore);  // a tap inside plays nothing
    EXPECT_EQ(scene.CircleAnimation(), "");
    scene.Tap(kOutside);
    EXPECT_NEAR(scene.Circle().position().x, at.x, 1e-4);
    EXPECT_NEAR(scene.Circle().position().y, at.y, 1e-4);
    EXPECT_NEAR(scene.Circle().position().z, handDepth, 1e-4);
    EXPECT_EQ(scene.CircleAnimation(), "animation once");
    // Each tap outside starts it again from its beginning.
    scene.Circle().gameObject().GetComponent<Engine::Rig::RigGraphic>()->animationState().SetAnimation(
        0, "idle", true);
    scene.Tap(kOutside);
    EXPECT_EQ(scene.CircleAnimation(), "animation once");
    // The animation lasts 0.5 seconds, so a track time under 0.02 shows a fresh start and not the
    // earlier run carried on.
    EXPECT_LT(scene.Circle()
                  .gameObject()
                  .GetComponent<Engine::Rig::RigGraphic>()
                  ->animationState()
                  .GetCurrent(0)
                  ->trackTime(),
              0.02f);
}

TEST(UserGuidance, WithoutARigGraphicOnTheCircleTapsStillCountAndACircleSetLaterPlays) {
    GuidanceScene scene({.rig = false});
    scene.mask->OnMaskRectShow(scene.Control(), true);
    // No rig on the circle leaves this reference empty, and the nine taps that follow have to
    // count without playing anything.
    EXPECT_FALSE(scene.mask->circleAnim);
    for (int i = 0; i < 9; ++i) scene.Tap(kOutside);
    EXPECT_EQ(scene.mask->clickCounter, 9);
    // A script points the mask at another circle, which has the rig.
    GameObject& other = scene.Box("OtherCircle", scene.mask->gameObject(), {}, {80, 80}, false);
    auto& rig = other.AddComponent<Engine::Rig::RigGraphic>();
    rig.raycastTarget = false;
    rig.SetRigData(CircleRig());
    // Set after the mask was shown, so the rig can only be found if the mask looks again at the
    // moment of the tap. That tap is also the tenth, which shows that the animation plays even
    // when the same tap skips.
    scene.mask->circleTrans = &other.transform();
    scene.Tap(kOutside);
    EXPECT_EQ(scene.skips, 1);
    EXPECT_EQ(scene.mask->circleAnim.get(), &rig);
    EXPECT_EQ(scene.CircleAnimation(), "animation once");
}

TEST(UserGuidance, WithoutTheEffectTheHandHidesAndTapsPlayNothingButStillCount) {
    GuidanceScene scene;
    const Vector3 handBefore = scene.Hand().position();
    const Vector3 circleBefore = scene.Circle().position();
    scene.mask->OnMaskRectShow(scene.Control(), false);
    EXPECT_FALSE(scene.mask->isShowAnim);
    EXPECT_FALSE(scene.Hand().gameObject().activeSelf());
    // A hidden hand is not moved either; it stays where it was laid out until the mask is shown
    // with the effect.
    EXPECT_EQ(scene.Hand().position(), handBefore);
    ExpectRect(scene.mask->mastRect, {400, 250, 200, 100});
    for (int i = 0; i < 9; ++i) scene.Tap(kOutside);
    EXPECT_EQ(scene.Circle().position(), circleBefore);
    EXPECT_EQ(scene.CircleAnimation(), "");
    EXPECT_EQ(scene.mask->clickCounter, 9);
    scene.Tap(kOutside);
    EXPECT_EQ(scene.skips, 1);
    // Shown again with the effect, the hand comes back.
    scene.mask->OnMaskRectShow(scene.Control(), true);
    // The skip before this had opened the mask and the hand was inactive, so showing has to switch
    // the object on again and not only move it.
    EXPECT_TRUE(scene.Hand().gameObject().activeSelf());
}

TEST(UserGuidance, ASkipCountOfOneOrLessSkipsOnTheFirstTapOutside) {
    // The count reaches 1 on the first tap outside, which is already at or above 1, 0 and -3. A
    // test for equality would miss the last two.
    for (int skipCount : {1, 0, -3}) {
        SCOPED_TRACE(skipCount);
        GuidanceScene scene;
        scene.mask->OnMaskRectShow(scene.Control(), true);
        scene.mask->skipCount = skipCount;
        // The count is 0 after a tap inside, which is not below a limit of 0 or -3 either, so the
        // limit may be compared only on taps outside.
        scene.Tap(kInside);
        EXPECT_EQ(scene.skips, 0);
        scene.Tap(kOutside);
        EXPECT_EQ(scene.skips, 1);
        EXPECT_EQ(scene.mask->state(), UserGuidance::State::Open);
    }
}

// Open means open over the whole screen: a fixed 3000-pixel rectangle would go on catching touches on the
// right of a 3840-pixel screen.
TEST(UserGuidance, AnOpenMaskCatchesNothingOnAScreenWiderThan3000Pixels) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything; each
        // gets the scene as its argument.
        void (*open)(GuidanceScene&);
    };
    const std::vector<Case> cases = {
        {"OnMaskNone", [](GuidanceScene& s) { s.mask->OnMaskNone(); }},
        {"OnMaskRectHide", [](GuidanceScene& s) { s.mask->OnMaskRectHide(); }},
        {"a skip",
         [](GuidanceScene& s) {
             s.mask->skipCount = 1;
             // The button is about 711 pixels wide here, 200 units times 3840 / 1080, and spans
             // roughly x 144 to 856, so this tap is well outside the hole and skips at once.
             s.Tap({3500, 100});
         }},
    };
    const std::vector<Vector2> points = {{3500, 100}, {3839, 2159}, {0, 0}, {1000, 2500}, {2999, 2999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuidanceScene scene({3840, 2160, 1080});
        scene.mask->OnMaskRectShow(scene.Control(), true);
        c.open(scene);
        EXPECT_EQ(scene.mask->state(), UserGuidance::State::Open);
        // Each side is the larger of the screen's and 3000: the width follows the screen at 3840,
        // the height stays at 3000 because the screen has only 2160.
        ExpectRect(scene.mask->mastRect, {0, 0, 3840, 3000});
        for (Vector2 p : points) EXPECT_FALSE(scene.mask->IsRaycastLocationValid(p, nullptr)) << p.x;
        EXPECT_NE(scene.TopmostAt({3500, 100}), "Mask");
        EXPECT_FALSE(UserGuidance::fullscreen.Contains({3500, 100}));  // the rectangle as first written
    }
}

TEST(UserGuidance, AnOpenMaskStaysOpenWhenTheScreenGrowsAndHidingTheHoleHidesTheHand) {
    GuidanceScene scene;
    scene.mask->OnMaskRectShow(scene.Control(), true);
    scene.mask->OnMaskRectHide();
    EXPECT_FALSE(scene.Hand().gameObject().activeSelf());
    EXPECT_FALSE(scene.mask->isShowAnim);
    // The mask was opened on a 1080 x 720 screen, where its rectangle is 3000 pixels wide. The
    // point at x 3800 lies beyond it and still passes, so the open state itself must decide and
    // not the stored rectangle.
    Engine::Screen::SetResolution(3840, 2160);
    EXPECT_FALSE(scene.mask->IsRaycastLocationValid({3800, 2100}, nullptr));
    // OnMaskNone opens without touching the hand.
    scene.mask->OnMaskRectShow(scene.Control(), true);
    scene.mask->OnMaskNone();
    EXPECT_TRUE(scene.Hand().gameObject().activeSelf());
    EXPECT_FALSE(scene.mask->IsRaycastLocationValid({3800, 2100}, nullptr));
}

TEST(UserGuidance, MaskAllClosesTheHoleAndHidesTheHand) {
    GuidanceScene scene;
    scene.mask->OnMaskRectShow(scene.Control(), true);
    scene.mask->OnMaskAll();
    EXPECT_EQ(scene.mask->state(), UserGuidance::State::Closed);
    // Closing empties the rectangle as well, so no earlier hole is left behind for the point that
    // used to pass.
    EXPECT_EQ(scene.mask->mastRect, Rect{});
    EXPECT_FALSE(scene.Hand().gameObject().activeSelf());
    EXPECT_FALSE(scene.mask->isShowAnim);
    for (Vector2 p : {kInside, Vector2{0, 0}}) EXPECT_TRUE(scene.mask->IsRaycastLocationValid(p, nullptr));
    scene.Tap(kInside);
    EXPECT_EQ(scene.clicks, 0);
    EXPECT_EQ(scene.mask->clickCounter, 1);
}

TEST(UserGuidance, WithoutTheInterfaceCameraOrTheCanvasOneErrorAndNoHole) {
    struct Case {
        const char* name;
        MaskScene setup;
        std::vector<std::string> named;
    };
    const std::vector<Case> cases = {
        {"no camera", {.camera = false}, {"\"UICamera\""}},
        {"no canvas", {.canvas = false}, {"\"Canvas\""}},
        {"neither", {.camera = false, .canvas = false}, {"\"UICamera\"", "\"Canvas\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts capturing before the scene is built, since the scene's first frame already runs
        // the mask's set-up and may log the error there.
        LuaTest::LogCapture log;
        GuidanceScene scene(c.setup);
        scene.mask->OnMaskRectShow(scene.Control(), true);
        EXPECT_EQ(scene.mask->state(), UserGuidance::State::Closed);
        EXPECT_TRUE(scene.mask->IsRaycastLocationValid(kInside, nullptr));
        scene.mask->OnMaskNone();
        // A failed show must leave the state as it found it: the first call stays closed, this one
        // stays open. It also must not log a second error.
        scene.mask->OnMaskRectShow(scene.Control(), true);  // leaves the open mask open
        EXPECT_EQ(scene.mask->state(), UserGuidance::State::Open);
        int errors = 0;
        for (const LuaTest::LogLine& line : log.lines) {
            if (line.type != Engine::LogType::Error) continue;
            ++errors;
            // When both objects are missing, the single message has to name both, so each expected
            // name is searched in every error line.
            for (const std::string& name : c.named) EXPECT_NE(line.message.find(name), std::string::npos);
        }
        EXPECT_EQ(errors, 1);
        // Taps still count and skip.
        scene.mask->OnMaskAll();
        // A closed mask treats every tap as outside, so two taps at the button's place reach a
        // limit of two.
        scene.mask->skipCount = 2;
        scene.Tap(kInside);
        scene.Tap(kInside);
        EXPECT_EQ(scene.skips, 1);
    }
}

TEST(UserGuidance, PointedBeforeItsFirstFrameItFindsTheSceneItself) {
    GuidanceScene scene;
    GameObject& other = GameObject::Create("Late", scene.mask->gameObject().parent(), true);
    auto& late = other.AddComponent<UserGuidance>();
    // Called before any frame has run for this mask and with no hand or circle assigned to it, so
    // the call has to find camera and canvas by itself and manage without the two transforms.
    late.OnMaskRectShow(scene.Control(), false);
    ExpectRect(late.mastRect, {400, 250, 200, 100});
}

TEST(UserGuidance, ASkipListenerMayDestroyTheMask) {
    GuidanceScene scene;
    // This reference turns empty when the object is destroyed, while scene.mask would keep
    // pointing at freed memory. After the tap only the fixture's counters and this reference may
    // be used.
    Engine::Ref<GameObject> maskObject(&scene.mask->gameObject());
    scene.mask->skipCount = 1;
    // Destroys the mask while its own event is still being raised, so the mask must not touch its
    // members once the listeners have run. The fixture's listener was added earlier and has
    // counted by then.
    scene.mask->skipEvent.AddListener([&] { Engine::Object::DestroyImmediate(maskObject.get()); });
    scene.Tap(kOutside);
    EXPECT_EQ(scene.skips, 1);
    EXPECT_FALSE(maskObject);
    scene.Tap(kInside);
    EXPECT_EQ(scene.clicks, 1);
}

TEST(UserGuidanceApi, ScriptsPointTheMaskSetItsFieldsAndListenToTheSkip) {
    GuidanceScene scene;
    auto state = LuaTest::BoundState({Lua::Api::RegisterUserGuidance});
    // The new event is assigned before its listener is added, so the listener is heard only if the
    // mask and the script share one event object. The counter is a global because a later chunk
    // reads it. In the result, false and true are the hole's centre and its right edge, and the
    // unassigned dialogright reads as nil.
    EXPECT_EQ(
        LuaTest::Eval(*state,
                      "local g = Engine.GameObject.Find('Canvas/Mask'):GetComponent('UserGuidance') "
                      "g.skipCount = 3 "
                      "g.dialogLeft = Engine.GameObject.Find('Canvas/Button').transform "
                      "g:OnMaskRectShow(Engine.GameObject.Find('Canvas/Button').transform, true) "
                      "local e = UserGuidance.SkipEvent() "
                      "skipped = 0 "
                      "g.skipEvent = e "
                      "e:AddListener(function() skipped = skipped + 1 end) "
                      "return tostring(g:IsRaycastLocationValid(Engine.Vector2.New(500, 300), nil)) .. ' ' "
                      ".. tostring(g:IsRaycastLocationValid(Engine.Vector2.New(600, 300), nil)) .. ' ' "
                      ".. g.handTrans.gameObject.name .. ' ' .. g.circleTrans.gameObject.name .. ' ' "
                      ".. g.dialogLeft.gameObject.name .. ' ' .. tostring(g.dialogright) .. ' ' "
                      ".. g.skipCount"),
        "false true Hand Circle Button nil 3");
    EXPECT_EQ(scene.mask->skipCount, 3);
    ExpectRect(scene.mask->mastRect, {400, 250, 200, 100});
    for (int i = 0; i < 3; ++i) scene.Tap(kOutside);
    EXPECT_EQ(LuaTest::Eval(*state, "return skipped"), "1");
    EXPECT_EQ(scene.skips, 0);  // the event the script assigned replaced the one listened to before
    // The camera argument is left out here, while the earlier calls passed nil for it; both forms
    // must work.
    EXPECT_EQ(LuaTest::Eval(*state,
                            "local g = Engine.GameObject.Find('Canvas/Mask'):GetComponent('UserGuidance') "
                            "g:OnMaskAll() local closed = g:IsRaycastLocationValid(Engine.Vector2.New(1, 1)) "
                            "g:OnMaskNone() local open = g:IsRaycastLocationValid(Engine.Vector2.New(1, 1)) "
                            "g:OnMaskRectHide() "
                            "return tostring(closed) .. ' ' .. tostring(open) .. ' ' .. "
                            "tostring(g.handTrans.gameObject.activeSelf)"),
              "true false false");
    EXPECT_NE(LuaTest::ErrorOf(
                  *state, "Engine.GameObject.Find('Canvas/Mask'):GetComponent('UserGuidance').skipEvent = 5"),
              "");
    // A missing control has to surface as a script error, not reach the native call as a null
    // reference.
    EXPECT_NE(LuaTest::ErrorOf(*state,
                               "Engine.GameObject.Find('Canvas/Mask'):GetComponent('UserGuidance')"
                               ":OnMaskRectShow(nil, true)"),
              "");
    state->Dispose();
}
