// Interface objects on the screen: through an overlay canvas and a camera canvas, at two screen sizes,
// an object's world position projects to where its pivot is placed, and screen points come back into its
// rectangle; the canvas's rectangle follows the screen and tells its children.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RectTransformUtility.h"
#include "engine/World.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// One run of the fixture. The name generator at the bottom leaves orthographic out for overlay
// cases, so two overlay cases of one size would get the same test name, which GoogleTest rejects.
struct ScreenCase {
    int width, height;
    RenderMode mode;
    bool orthographic;
};

// Builds a turned camera, a scaled canvas and one button for each case. The World is a member, so
// it exists before SetUp calls the static GameObject::Create and is destroyed with the fixture,
// after TearDown.
class CanvasGeometry : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        // Screen's resolution is static and outlives the fixture. TearDown puts it back, and
        // GoogleTest calls that even when an ASSERT leaves the test body early.
        savedWidth = Screen::width(), savedHeight = Screen::height();
        const ScreenCase& c = GetParam();
        Screen::SetResolution(c.width, c.height);
        GameObject& eye = GameObject::Create("UICamera");
        // Away from the origin and turned on three axes, so in the camera cases a canvas that
        // ignored part of the camera's pose would miss the expected pixels.
        eye.transform().SetPosition({300, -40, -50});
        eye.transform().SetEulerAngles({10, 20, 5});  // the canvas turns with the camera
        camera = &eye.AddComponent<Camera>();
        camera->orthographic = c.orthographic;
        camera->orthographicSize = 7;
        GameObject& root = GameObject::Create("Canvas", nullptr, true);
        canvas = &root.AddComponent<Canvas>();
        canvas->renderMode = c.mode;
        canvas->worldCamera = camera;
        canvas->planeDistance = 30;
        auto& scaler = root.AddComponent<CanvasScaler>();
        scaler.referenceResolution = {1280, 720};
        scaler.matchWidthOrHeight = 0.5f;
        button = GameObject::Create("Button", &root, true).rectTransform();
        // Both anchors are the same point, so the size delta is the button's whole size, 80 by 40
        // canvas units, and the anchored position is its pivot's offset from that point.
        button->SetAnchorMin({0.25f, 0.75f});
        button->SetAnchorMax({0.25f, 0.75f});
        button->SetAnchoredPosition({10, -20});
        button->SetSizeDelta({80, 40});
    }
    void TearDown() override { Screen::SetResolution(savedWidth, savedHeight); }
    const Camera* screenCamera() const { return canvas->screenCamera(); }
    // Where the pivot belongs in pixels: canvas units times the scale factor.
    Vector2 ExpectedPivot() const {
        const ScreenCase& c = GetParam();
        // The arguments repeat SetUp's reference resolution and match value and must change with
        // them. At 1920 by 1080 both ratios are 1.5, so s is 1.5 and the pivot lies at ((320 + 10)
        // * 1.5, (540 - 20) * 1.5) = (495, 780).
        float s = CanvasScaleFactor({float(c.width), float(c.height)}, {1280, 720}, 0.5f);
        return {(0.25f * c.width / s + 10) * s, (0.75f * c.height / s - 20) * s};
    }
    World world;
    int savedWidth = 0, savedHeight = 0;
    Camera* camera = nullptr;
    Canvas* canvas = nullptr;
    RectTransform* button = nullptr;
};

TEST_P(CanvasGeometry, AnObjectsPositionProjectsToItsPivotOnTheScreen) {
    Vector2 expected = ExpectedPivot();
    Vector2 at = RectTransformUtility::WorldToScreenPoint(screenCamera(), button->position());
    EXPECT_NEAR(at.x, expected.x, 0.05f);
    EXPECT_NEAR(at.y, expected.y, 0.05f);
    // The rectangle the renderer and the raycasters place is centred there and scaled like the canvas.
    Rect screen;
    // Comparing the centre with the pivot works because the button keeps its pivot in the middle
    // of its rectangle.
    ASSERT_TRUE(ScreenRectOf(button->gameObject(), screen));
    float s = canvas->scaleFactor();
    EXPECT_NEAR(screen.center().x, expected.x, 0.05f);
    EXPECT_NEAR(screen.center().y, expected.y, 0.05f);
    if (GetParam().mode == RenderMode::ScreenSpaceOverlay) {
        EXPECT_NEAR(screen.width, 80 * s, 0.05f);
        EXPECT_NEAR(screen.height, 40 * s, 0.05f);
    }
}

TEST_P(CanvasGeometry, ScreenPointsComeBackIntoTheRectangle) {
    Vector2 pivot = ExpectedPivot();
    float s = canvas->scaleFactor();
    Vector2 local;
    // The offset goes in as pixels and comes back in the button's own units, measured from its
    // pivot: 30 * s pixels give 30.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*button, pivot + Vector2{30 * s, 0},
                                                                         screenCamera(), local));
    EXPECT_NEAR(local.x, 30, 0.05f);
    EXPECT_NEAR(local.y, 0, 0.05f);
    Vector3 world;
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToWorldPointInRectangle(*button, pivot, screenCamera(), world));
    Vector3 back = button->position();
    EXPECT_NEAR((world - back).magnitude(), 0, 0.05f * std::max(1.0f, button->lossyScale().x));
    // Half of 80 by 40 is 40 by 20, so (39, 19) lies one unit inside the corner and, below, 41
    // lies one unit outside the right edge.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*button, pivot + Vector2{39 * s, 19 * s},
                                                                   screenCamera()));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*button, pivot + Vector2{41 * s, 0},
                                                                    screenCamera()));
}

TEST_P(CanvasGeometry, TheCanvasRectangleCoversTheScreenInCanvasUnits) {
    const ScreenCase& c = GetParam();
    float s = canvas->scaleFactor();
    RectTransform& root = *canvas->gameObject().rectTransform();
    EXPECT_NEAR(root.rect().width, c.width / s, 1e-2f);
    EXPECT_NEAR(root.rect().height, c.height / s, 1e-2f);
    Vector3 corners[4];
    root.GetWorldCorners(corners);
    // Corners 0 and 2 are diagonal opposites, so two points are enough to fix position and size on
    // the screen. Pixel (0, 0) is the lower left and y grows upwards.
    Vector2 lowerLeft = RectTransformUtility::WorldToScreenPoint(screenCamera(), corners[0]);
    Vector2 upperRight = RectTransformUtility::WorldToScreenPoint(screenCamera(), corners[2]);
    EXPECT_NEAR(lowerLeft.x, 0, 0.05f);
    EXPECT_NEAR(lowerLeft.y, 0, 0.05f);
    EXPECT_NEAR(upperRight.x, c.width, 0.05f);
    EXPECT_NEAR(upperRight.y, c.height, 0.05f);
}

// 1920 by 1080 keeps the reference's proportions, so the width and height ratios agree. At 800 by
// 1280 they are 0.625 and about 1.78, so the match value decides the scale.
INSTANTIATE_TEST_SUITE_P(Canvas, CanvasGeometry,
                         ::testing::Values(ScreenCase{1280, 720, RenderMode::ScreenSpaceOverlay, false},
                                           ScreenCase{1920, 1080, RenderMode::ScreenSpaceOverlay, false},
                                           ScreenCase{1280, 720, RenderMode::ScreenSpaceCamera, false},
                                           ScreenCase{800, 1280, RenderMode::ScreenSpaceCamera, false},
                                           ScreenCase{1280, 720, RenderMode::ScreenSpaceCamera, true},
                                           ScreenCase{800, 1280, RenderMode::ScreenSpaceCamera, true}),
                         [](const auto& info) {
                             const ScreenCase& c = info.param;
                             std::string mode = c.mode == RenderMode::ScreenSpaceOverlay ? "Overlay"
                                                : c.orthographic ? "OrthographicCamera"
                                                                 : "PerspectiveCamera";
                             return mode + std::to_string(c.width) + "x" + std::to_string(c.height);
                         });

// Counts the size-change notices its object gets.
class SizeWatcher : public Component {
public:
    std::string TypeName() const override { return "SizeWatcher"; }
    void OnRectTransformDimensionsChange() override { ++count; }
    int count = 0;
};

TEST(CanvasRect, ANewScreenSizeReachesStretchedChildrenWithinAFrame) {
    int savedWidth = Screen::width(), savedHeight = Screen::height();
    World world;
    Screen::SetResolution(1280, 720);
    GameObject& root = GameObject::Create("Canvas", nullptr, true);
    // Without a CanvasScaler the scale stays 1, so canvas units are pixels and the panel's size
    // can be compared with the resolution directly.
    root.AddComponent<Canvas>();
    GameObject& panel = GameObject::Create("Panel", &root, true);
    panel.rectTransform()->SetAnchorMin({0, 0});
    panel.rectTransform()->SetAnchorMax({1, 1});
    panel.rectTransform()->SetSizeDelta({0, 0});  // stretched edge to edge
    auto& watcher = panel.AddComponent<SizeWatcher>();
    world.Step(1.0 / 60);
    // The first Step lets the notices of the initial layout pass. Only the difference counts, so
    // their number does not matter.
    int before = watcher.count;
    Screen::SetResolution(1000, 700);
    world.Step(1.0 / 60);  // nobody measured anything: the canvas places itself after the frame's updates
    // Exactly one more: a missed notice fails, and so does one sent twice for a single resize.
    EXPECT_EQ(watcher.count, before + 1);
    EXPECT_EQ(panel.rectTransform()->rect().size(), (Vector2{1000, 700}));
    // The checks above are EXPECTs, which do not return, so this line runs even when they fail.
    Screen::SetResolution(savedWidth, savedHeight);
}

TEST(CanvasRect, ScaleFactorsStayUsable) {
    // matchWidthOrHeight outside 0..1 is clamped, not extrapolated; NaN counts as 0.
    EXPECT_FLOAT_EQ(CanvasScaleFactor({2560, 720}, {1280, 720}, 2), 1);
    // At 0 the width alone counts, 2560 / 1280 = 2; at 1 the height alone, 720 / 720 = 1. So -1
    // reads as 0 and 2 as 1.
    EXPECT_FLOAT_EQ(CanvasScaleFactor({2560, 720}, {1280, 720}, -1), 2);
    EXPECT_FLOAT_EQ(CanvasScaleFactor({2560, 720}, {1280, 720}, NAN), 2);
    EXPECT_FLOAT_EQ(CanvasScaleFactor({1280, 720}, {0, 720}, 0.5f), 1);
    World world;
    GameObject& root = GameObject::Create("Canvas", nullptr, true);
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetScaleFactor(0);
    EXPECT_EQ(canvas.scaleFactor(), 1);  // never 0: the canvas rectangle divides by it
    auto& scaler = root.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = ScaleMode::ConstantPixelSize;
    scaler.scaleFactor = 2;
    // No Step lies between the assignment and this read, so the new factor has to show without
    // waiting for a frame.
    EXPECT_EQ(canvas.scaleFactor(), 2);
    scaler.scaleFactor = NAN;
    EXPECT_EQ(canvas.scaleFactor(), 1);
}

}  // namespace
