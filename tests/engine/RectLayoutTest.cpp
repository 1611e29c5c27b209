// Interface geometry: canvas scale, rectangles from anchors, pivot, position and size, and pixel rounding.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/RectLayout.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

struct LayoutCase {
    const char* name;
    // Rectangles here are lower left corner plus size with y pointing up, so the upper right
    // corner case expects y = 300 - 5 - 60 = 235.
    Rect parent;
    // Anchors are fractions of the parent and the pivot a fraction of the rectangle itself; the
    // last two are in canvas units, with sizeDelta added to the span between the anchors.
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;
};

// The last case uses every term along x: the anchors span 100..300, so the width is 200 + 0. The
// pivot's 0.25 picks x = 150 on that span, anchoredPosition moves it to 160, and stepping back
// 0.25 * 200 gives a left edge of 110.
const LayoutCase kLayoutCases[] = {
    {"centred box",
     {0, 0, 1280, 720},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {100, 50},
     {590, 335, 100, 50}},
    {"moved down from the centre",
     {0, 0, 1280, 720},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, -260},
     {900, 24},
     {190, 88, 900, 24}},
    {"stretched over the parent",
     {0, 0, 1280, 720},
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     {0, 0, 1280, 720}},
    {"stretched with a margin",
     {0, 0, 1280, 720},
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-20, -40},
     {10, 20, 1260, 680}},
    {"lower left corner, pivot there",
     {0, 0, 400, 300},
     {0, 0},
     {0, 0},
     {0, 0},
     {10, 20},
     {50, 60},
     {10, 20, 50, 60}},
    {"upper right corner, pivot there",
     {0, 0, 400, 300},
     {1, 1},
     {1, 1},
     {1, 1},
     {-5, -5},
     {50, 60},
     {345, 235, 50, 60}},
    {"pivot at the left edge",
     {0, 0, 400, 300},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0.5f},
     {0, 0},
     {100, 10},
     {200, 145, 100, 10}},
    {"parent not at the origin",
     {100, 50, 200, 100},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {20, 10},
     {190, 95, 20, 10}},
    {"horizontal stretch, fixed height at the top",
     {0, 0, 400, 300},
     {0, 1},
     {1, 1},
     {0.5f, 1},
     {0, 0},
     {0, 40},
     {0, 260, 400, 40}},
    {"anchors apart, pivot off centre",
     {0, 0, 400, 200},
     {0.25f, 0.5f},
     {0.75f, 0.5f},
     {0.25f, 0.5f},
     {10, 0},
     {0, 20},
     {110, 90, 200, 20}},
};

class LayoutRectCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutRectCases, PlacesTheRectangle) {
    const LayoutCase& c = GetParam();
    Rect r = LayoutRect(c.parent, c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta);
    // Each field is compared by itself, so a failure names the case and the wrong coordinate or
    // size.
    EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.name;
    EXPECT_FLOAT_EQ(r.width, c.expected.width) << c.name;
    EXPECT_FLOAT_EQ(r.height, c.expected.height) << c.name;
}

INSTANTIATE_TEST_SUITE_P(RectLayout, LayoutRectCases, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) {
                             // Test names may not hold spaces or commas, so everything but letters
                             // and digits becomes an underscore. Case names must still differ
                             // after that, since duplicates are rejected.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

struct ScaleCase {
    Vector2 screen, reference;
    // 0 follows the width ratio alone and 1 the height ratio alone.
    float match;
    float expected;
};

class CanvasScaleCases : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScaleCases, BlendsWidthAndHeightRatios) {
    const ScaleCase& c = GetParam();
    EXPECT_NEAR(CanvasScaleFactor(c.screen, c.reference, c.match), c.expected, 1e-5f);
}

// At match 0.5 the ratios 2 and 1 blend to their geometric mean, sqrt(2 * 1) = 1.414, not the
// average 1.5. The last case has a screen of no width: the scale falls back to 1 where the width
// ratio would give 0.
INSTANTIATE_TEST_SUITE_P(RectLayout, CanvasScaleCases,
                         ::testing::Values(ScaleCase{{1280, 720}, {1280, 720}, 0, 1},
                                           ScaleCase{{2560, 1440}, {1280, 720}, 0.5f, 2},
                                           ScaleCase{{640, 360}, {1280, 720}, 1, 0.5f},
                                           // wider screen: width ratio 2, height ratio 1
                                           ScaleCase{{2560, 720}, {1280, 720}, 0, 2},
                                           ScaleCase{{2560, 720}, {1280, 720}, 1, 1},
                                           ScaleCase{{2560, 720}, {1280, 720}, 0.5f, 1.41421356f},
                                           ScaleCase{{1920, 1080}, {1280, 720}, 0, 1.5f},
                                           ScaleCase{{0, 720}, {1280, 720}, 0, 1}));

TEST(RectLayout, UsesTheFieldsOfARectTransform) {
    World world;
    RectTransform& t = *GameObject::Create("Percent", nullptr, true).rectTransform();
    t.SetAnchoredPosition({500, -260});
    t.SetSizeDelta({120, 40});
    // The anchors and pivot are still at their centred defaults: x = 640 + 500 - 60 = 1080 and y =
    // 360 - 260 - 20 = 80.
    EXPECT_EQ(LayoutRect({0, 0, 1280, 720}, t), (Rect{1080, 80, 120, 40}));
    t.SetAnchorMin({0, 0});
    t.SetAnchorMax({1, 0});
    t.SetPivot({0.5f, 0});
    t.SetAnchoredPosition({0, 10});
    t.SetSizeDelta({-40, 30});
    // Now stretched along the bottom: the width is 1280 - 40 = 1240, centred on x = 640, and the
    // pivot at the lower edge puts y at the anchored 10.
    EXPECT_EQ(LayoutRect({0, 0, 1280, 720}, t), (Rect{20, 10, 1240, 30}));
}

TEST(RectLayout, PixelsCountFromTheTopAndRoundEachEdge) {
    // The top edge is at 20 + 40 = 60 from the bottom, so it is 100 - 60 = 40 from the top. The
    // next check scales before flipping: 200 - 60 * 2 = 80.
    EXPECT_EQ(ToPixels({10, 20, 30, 40}, 1, 100), (PixelRect{10, 40, 30, 40}));
    EXPECT_EQ(ToPixels({10, 20, 30, 40}, 2, 200), (PixelRect{20, 80, 60, 80}));
    // Two rectangles that touch in canvas units share an edge on screen, with no gap or overlap.
    PixelRect left = ToPixels({0, 0, 10.3f, 5}, 1.5f, 100);
    PixelRect right = ToPixels({10.3f, 0, 10.3f, 5}, 1.5f, 100);
    // Both sides come from the same edge, 10.3 * 1.5 = 15.45, and must land on the same whole
    // pixel.
    EXPECT_EQ(left.x + left.width, right.x);
}

// A point hits exactly the pixels ToPixels fills: scan every pixel centre and corner of a small screen.
TEST(RectLayout, AScreenPointIsInsideOnThePixelsTheRectangleCovers) {
    const int height = 40;
    // At each scale the edges fall between whole pixels, and the rectangle stays within the 40 x
    // 40 scan with uncovered pixels on all sides.
    for (float scale : {1.0f, 1.5f, 0.75f}) {
        Rect rect{3.3f, 5.6f, 10.4f, 7.7f};
        PixelRect p = ToPixels(rect, scale, height);
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < 40; ++x) {
                // The far edges are exclusive: column p.x + p.width already belongs to a
                // neighbour.
                bool drawn = x >= p.x && x < p.x + p.width && row >= p.y && row < p.y + p.height;
                // Screen points count y from the bottom but PixelRect rows from the top, so row 0
                // becomes yUp 39.
                int yUp = height - 1 - row;  // the pixel's row counted from the bottom
                // The whole-number corner is the stricter probe, as it lies exactly on the border
                // between pixels and must count for the pixel above and to the right of it.
                for (Vector2 at : {Vector2{x + 0.5f, yUp + 0.5f}, Vector2{float(x), float(yUp)}})
                    EXPECT_EQ(ContainsScreenPoint(rect, scale, at), drawn)
                        << "scale " << scale << " at " << at.x << ", " << at.y;
            }
    }
}

}  // namespace
