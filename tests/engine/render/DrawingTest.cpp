// The renderer's drawing on headless frames, against golden pictures and single pixels: sprites and their
// tint, text alignment and style, canvas group alpha, scaled and turned rectangles, RectMask2D clipping,
// shadows and outlines, a slider's fill, and geometry that is not finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RectTransformUtility.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "engine/render/Golden.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Quad.h"
#include "engine/render/TestPictures.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Effects.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::Render;
using TestSupport::MatchesGolden;

namespace {

using RenderTest::kBlue;
using RenderTest::kGreen;
using RenderTest::kRed;
using RenderTest::kWhite;
using RenderTest::Near;
constexpr Color32 kClear = UIRenderer::ClearColor;

// The quadrant picture as a bundle texture.
std::unique_ptr<Texture> QuadrantTexture() {
    return std::make_unique<Texture>("quadrants.png", RenderTest::QuadrantPng(), 8, 8);
}

void Place(GameObject& go, Vector2 position, Vector2 size) {
    go.rectTransform()->SetAnchoredPosition(position);
    go.rectTransform()->SetSizeDelta(size);
}

// A 200x100 overlay canvas at scale 1; children are placed around its centre (100, 50), y up.
struct Screen {
    World world;
    GameObject& canvas = RenderTest::Canvas200x100();
    UIRenderer renderer{200, 100};

    GameObject& Child(const std::string& name, Vector2 position, Vector2 size, GameObject* parent = nullptr) {
        GameObject& go = GameObject::Create(name, parent ? parent : &canvas, true);
        Place(go, position, size);
        return go;
    }
    UI::Image& Image(const std::string& name, Vector2 position, Vector2 size, Color colour,
                     GameObject* parent = nullptr) {
        auto& image = Child(name, position, size, parent).AddComponent<UI::Image>();
        image.color = colour;
        return image;
    }
    PixelImage Draw() {
        renderer.Draw(world);
        return renderer.ReadPixels();
    }
};

TEST(Drawing, AnImageShowsItsSpriteTheRightWayUpAndTintedByItsColour) {
    auto texture = QuadrantTexture();
    Sprite sprite(*texture);
    Screen s;
    // 40x40 at x 60..100, y 30..70 up: rows 30..70 down.
    auto& image = s.Image("Icon", {-20, 0}, {40, 40}, {1, 1, 1, 1});
    image.picture = &sprite;
    auto& tinted = s.Image("Tinted", {40, 0}, {40, 40}, {1, 0.5f, 0, 1});  // x 120..160
    tinted.picture = texture.get();
    PixelImage frame = s.Draw();
    EXPECT_TRUE(Near(frame.At(64, 34), kRed));
    EXPECT_TRUE(Near(frame.At(96, 34), kGreen));
    EXPECT_TRUE(Near(frame.At(64, 66), kBlue));
    EXPECT_TRUE(Near(frame.At(96, 66), kWhite));
    EXPECT_TRUE(Near(frame.At(156, 66), (Color32{255, 128, 0, 255})));  // white times the tint
    EXPECT_TRUE(Near(frame.At(156, 34), (Color32{0, 128, 0, 255})));    // green times the tint
    EXPECT_EQ(frame.At(59, 50), kClear);
    EXPECT_TRUE(MatchesGolden(frame, "sprite_tint"));
}

TEST(Drawing, AnImageFindsTheSpriteItsSceneNamesThroughThePictureLookup) {
    auto texture = QuadrantTexture();
    UI::SetPictureLookup(
        [&](const std::string& name) -> Asset* { return name == "quadrants.png" ? texture.get() : nullptr; });
    Screen s;
    auto& image = s.Image("Icon", {-20, 0}, {40, 40}, {1, 1, 1, 1});
    image.sprite = "quadrants.png";
    auto& missing = s.Image("Missing", {40, 0}, {40, 40}, {0, 0, 1, 1});
    missing.sprite = "nothing.png";  // nothing holds it: a rectangle of its colour
    PixelImage frame = s.Draw();
    UI::SetPictureLookup(nullptr);
    EXPECT_TRUE(Near(frame.At(64, 34), kRed));
    EXPECT_TRUE(Near(frame.At(140, 50), kBlue));
}

// The first row of lit pixels and the first lit column inside a box.
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
};
Ink InkIn(const PixelImage& frame, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color32 c = frame.At(x, y);
            if (c.r + c.g + c.b < 200) continue;
            if (ink.left < 0 || x < ink.left) ink.left = x;
            if (x > ink.right) ink.right = x;
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
        }
    return ink;
}

TEST(Drawing, TextsSitInTheirRectangleByTheirAlignment) {
    Screen s;
    // Three 60x30 boxes in a row (x 10..70, 70..130, 130..190; y 35..65 up, rows 35..65 down).
    const UI::TextAnchor anchors[] = {UI::TextAnchor::UpperLeft, UI::TextAnchor::MiddleCenter,
                                      UI::TextAnchor::LowerRight};
    for (int i = 0; i < 3; ++i) {
        auto& text =
            s.Child("T" + std::to_string(i), {-60.0f + 60 * i, 0}, {60, 30}).AddComponent<UI::Text>();
        text.text = "Ab";
        text.fontSize = 14;
        text.alignment = anchors[i];
    }
    PixelImage frame = s.Draw();
    Ink upperLeft = InkIn(frame, 10, 35, 70, 65);
    Ink middle = InkIn(frame, 70, 35, 130, 65);
    Ink lowerRight = InkIn(frame, 130, 35, 190, 65);
    ASSERT_GE(upperLeft.left, 0);
    ASSERT_GE(middle.left, 0);
    ASSERT_GE(lowerRight.left, 0);
    EXPECT_LE(upperLeft.left, 12);
    EXPECT_LE(upperLeft.top, 40);
    EXPECT_NEAR((middle.left + middle.right) / 2.0, 100, 2);
    EXPECT_NEAR((middle.top + middle.bottom) / 2.0, 50, 4);
    EXPECT_GE(lowerRight.right, 186);
    EXPECT_GE(lowerRight.bottom, 58);
    EXPECT_TRUE(MatchesGolden(frame, "text_alignment", 24, 12));
}

TEST(Drawing, BoldTextIsHeavierAndItalicLeansRight) {
    struct Drawn {
        int lit = 0;
        int lean = 0;  // how much further right the glyph's top starts than its bottom
    };
    auto draw = [](UI::FontStyle style) {
        Screen s;
        auto& text = s.Child("T", {0, 0}, {180, 80}).AddComponent<UI::Text>();
        text.text = "I";
        text.fontSize = 60;
        text.fontStyle = style;
        PixelImage frame = s.Draw();
        Drawn d;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) d.lit += frame.At(x, y).r > 128;
        Ink box = InkIn(frame, 0, 0, 200, 100);
        auto firstLit = [&](int y) {
            for (int x = 0; x < 200; ++x)
                if (frame.At(x, y).r > 128) return x;
            return -1;
        };
        d.lean = firstLit(box.top + 3) - firstLit(box.bottom - 3);
        return d;
    };
    Drawn normal = draw(UI::FontStyle::Normal), bold = draw(UI::FontStyle::Bold),
          italic = draw(UI::FontStyle::Italic);
    EXPECT_GT(normal.lit, 100);
    EXPECT_GT(bold.lit, normal.lit * 5 / 4);
    EXPECT_LE(std::abs(normal.lean), 1);
    EXPECT_GE(italic.lean, 4);
}

TEST(Drawing, CanvasGroupAlphasMultiplyDownTheParents) {
    Screen s;
    GameObject& outer = s.Child("Outer", {0, 0}, {200, 100});
    outer.AddComponent<UI::CanvasGroup>().alpha = 0.5f;
    GameObject& inner = s.Child("Inner", {0, 0}, {200, 100}, &outer);
    inner.AddComponent<UI::CanvasGroup>().alpha = 0.5f;
    s.Image("Quarter", {-50, 0}, {40, 40}, {1, 1, 1, 1}, &inner);  // x 30..70
    GameObject& alone = s.Child("Alone", {0, 0}, {200, 100}, &inner);
    auto& own = alone.AddComponent<UI::CanvasGroup>();
    own.alpha = 0.5f;
    own.ignoreParentGroups = true;
    s.Image("Half", {50, 0}, {40, 40}, {1, 1, 1, 1}, &alone);  // x 130..170
    PixelImage frame = s.Draw();
    EXPECT_NEAR(frame.At(50, 50).r, 64, 2);    // 0.5 * 0.5
    EXPECT_NEAR(frame.At(150, 50).r, 128, 2);  // its own group only
    EXPECT_EQ(frame.At(100, 50), kClear);
    EXPECT_TRUE(MatchesGolden(frame, "group_alpha", 2));
}

TEST(Drawing, ARectMask2DClipsWhatIsBelowItToItsRectangle) {
    Screen s;
    GameObject& view = s.Child("Viewport", {0, 0}, {60, 40});  // x 70..130, rows 30..70
    view.AddComponent<UI::RectMask2D>();
    s.Image("Content", {20, 10}, {120, 80}, {1, 0, 0, 1}, &view);
    GameObject& inner = s.Child("Inner", {20, 0}, {40, 40}, &view);  // x 100..140: the overlap is 100..130
    inner.AddComponent<UI::RectMask2D>();
    s.Image("Deep", {0, 0}, {100, 100}, {0, 0, 1, 1}, &inner);
    s.Image("Outside", {-80, 0}, {20, 20}, {0, 1, 0, 1});  // not below the mask: drawn whole
    PixelImage frame = s.Draw();
    int red = 0, blue = 0, redOutside = 0, blueOutside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            Color32 c = frame.At(x, y);
            bool inView = x >= 70 && x < 130 && y >= 30 && y < 70;
            bool inInner = x >= 100 && x < 130 && y >= 30 && y < 70;
            if (c == kRed) ++(inView ? red : redOutside);
            if (c == kBlue) ++(inInner ? blue : blueOutside);
        }
    EXPECT_EQ(red, 30 * 40);  // the part of the view the inner mask does not cover
    EXPECT_EQ(redOutside, 0);
    EXPECT_EQ(blue, 30 * 40);
    EXPECT_EQ(blueOutside, 0);
    EXPECT_EQ(frame.At(15, 50), kGreen);
    EXPECT_TRUE(MatchesGolden(frame, "mask_clip", 0));
}

// How bright white drawn over the black frame is at a pixel: its alpha there, 0..255.
int Brightness(const PixelImage& frame, int x, int y) {
    return frame.At(x, y).r;
}

TEST(Drawing, ASoftRectMask2DFadesWhatItClipsTowardsItsEdges) {
    struct Probe {
        int x, y;
        float alpha;  // 0..1 expected at the pixel's centre
    };
    struct Case {
        const char* name;
        Vector2 softness;
        std::vector<Probe> probes;
    };
    // The mask covers x 50..150 and rows 30..70; a white image larger than it lies below.
    auto ramp = [](float distance, float soft) { return std::clamp(distance / soft, 0.0f, 1.0f); };
    const Case cases[] = {
        {"soft sides",
         {20, 0},
         {{50, 50, ramp(0.5f, 20)},
          {55, 50, ramp(5.5f, 20)},
          {60, 50, ramp(10.5f, 20)},
          {69, 50, ramp(19.5f, 20)},
          {100, 50, 1},
          {140, 50, ramp(9.5f, 20)},
          {149, 50, ramp(0.5f, 20)},
          {100, 30, 1},  // hard top and bottom
          {100, 69, 1},
          {45, 50, 0},  // outside: clipped
          {100, 75, 0}}},
        {"soft top and bottom",
         {0, 10},
         {{100, 30, ramp(0.5f, 10)}, {100, 35, ramp(5.5f, 10)}, {100, 64, ramp(5.5f, 10)}, {52, 50, 1}}},
        {"soft corners multiply", {20, 10}, {{55, 35, ramp(5.5f, 20) * ramp(5.5f, 10)}, {100, 50, 1}}},
        // Ramps longer than half the mask meet in its middle, short of full alpha.
        {"ramps meeting", {80, 0}, {{100, 50, ramp(50, 80)}, {75, 50, ramp(25.5f, 80)}}},
        {"no softness", {0, 0}, {{50, 50, 1}, {149, 69, 1}, {49, 50, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        GameObject& view = s.Child("Viewport", {0, 0}, {100, 40});
        view.AddComponent<UI::RectMask2D>().softness = c.softness;
        s.Image("Content", {0, 0}, {180, 90}, {1, 1, 1, 1}, &view);
        const PixelImage frame = s.Draw();
        for (const Probe& p : c.probes)
            EXPECT_NEAR(Brightness(frame, p.x, p.y), p.alpha * 255, 8) << "at " << p.x << ", " << p.y;
    }
}

TEST(Drawing, ASoftMaskFadesPicturesTurnedRectanglesAndUsesTheInnermostSoftness) {
    auto texture = QuadrantTexture();
    Screen s;
    GameObject& view = s.Child("Viewport", {0, 0}, {100, 40});  // x 50..150, rows 30..70
    view.AddComponent<UI::RectMask2D>().softness = {20, 0};
    // A picture (its white quadrant at the bottom right) and a turned rectangle below the mask.
    s.Image("Picture", {20, 0}, {80, 40}, {1, 1, 1, 1}, &view).picture = texture.get();  // x 80..160
    auto& turned = s.Image("Turned", {-40, 0}, {30, 30}, {1, 1, 1, 1}, &view);
    turned.gameObject().transform().SetLocalEulerAngles({0, 0, 45});
    // An inner mask with softness of its own over x 60..100: its edges fade, the outer softness is gone.
    GameObject& inner = s.Child("Inner", {-20, 0}, {40, 40}, &view);
    PixelImage frame = s.Draw();
    // The white quadrant (x 120..160, in texels 10 pixels wide) is faded by the mask's right ramp: 5.5
    // in from the edge at 144, 14.5 at 135 (the middles of texels, away from their filtered borders).
    EXPECT_NEAR(Brightness(frame, 144, 66), 255 * 5.5f / 20, 8);
    EXPECT_NEAR(Brightness(frame, 135, 66), 255 * 14.5f / 20, 8);
    // The turned square's left corner reaches x 50 - 40 + 100 - 21 = 39: cut at 50 and faded from there.
    EXPECT_NEAR(Brightness(frame, 52, 50), 255 * 2.5f / 20, 8);
    EXPECT_EQ(Brightness(frame, 48, 50), 0);

    inner.AddComponent<UI::RectMask2D>().softness = {0, 10};
    s.Image("Deep", {0, 0}, {40, 40}, {1, 0, 0, 1}, &inner);  // red over x 60..100, rows 30..70
    frame = s.Draw();
    // Inside the inner mask: hard sides (its own softness x is 0), faded top and bottom.
    EXPECT_NEAR(frame.At(61, 50).r, 255, 8);
    EXPECT_NEAR(frame.At(61, 50).g, 0, 8);
    EXPECT_NEAR(frame.At(70, 30).r, 255 * 0.5f / 10, 8);
    EXPECT_TRUE(MatchesGolden(frame, "mask_soft", 8));
}

TEST(Drawing, AShadowDrawsAnOffsetCopyUnderTheGraphic) {
    Screen s;
    auto& image = s.Image("Box", {0, 0}, {40, 20}, {1, 0, 0, 1});  // x 80..120, rows 40..60
    auto& shadow = image.gameObject().AddComponent<UI::Shadow>();
    shadow.effectColor = {0, 0, 1, 1};
    shadow.effectDistance = {5, -5};  // right and down
    PixelImage frame = s.Draw();
    EXPECT_EQ(frame.At(100, 50), kRed);   // the graphic over its copy
    EXPECT_EQ(frame.At(122, 62), kBlue);  // the copy: x 85..125, rows 45..65
    EXPECT_EQ(frame.At(87, 64), kBlue);
    EXPECT_EQ(frame.At(83, 62), kClear);
    EXPECT_EQ(frame.At(78, 50), kClear);  // nothing up or left
    EXPECT_EQ(frame.At(100, 38), kClear);
    EXPECT_TRUE(MatchesGolden(frame, "shadow", 0));
    shadow.effectColor.a = 0.5f;
    image.color.a = 0.5f;
    frame = s.Draw();
    EXPECT_NEAR(frame.At(122, 62).b, 64, 2);  // the copy's alpha times the graphic's
    shadow.useGraphicAlpha = false;
    frame = s.Draw();
    EXPECT_NEAR(frame.At(122, 62).b, 128, 2);
}

TEST(Drawing, AnOutlineSurroundsTheGraphicOnEverySide) {
    Screen s;
    auto& image = s.Image("Box", {0, 0}, {40, 20}, {1, 0, 0, 1});  // x 80..120, rows 40..60
    auto& outline = image.gameObject().AddComponent<UI::Outline>();
    outline.effectColor = {1, 1, 1, 1};
    outline.effectDistance = {3, 3};
    PixelImage frame = s.Draw();
    EXPECT_EQ(frame.At(100, 50), kRed);
    for (auto [x, y] :
         {std::pair{78, 38}, {121, 38}, {78, 61}, {121, 61}, {100, 38}, {100, 61}, {78, 50}, {121, 50}})
        EXPECT_EQ(frame.At(x, y), kWhite) << x << "," << y;
    EXPECT_EQ(frame.At(76, 50), kClear);
    EXPECT_TRUE(MatchesGolden(frame, "outline", 0));
}

TEST(Drawing, ASliderAtThreeQuartersIsFilledToThreeQuarters) {
    Screen s;
    GameObject& go = s.Child("Slider", {0, 0}, {100, 10});  // x 50..150
    auto& slider = go.AddComponent<UI::Slider>();
    slider.SetValue(0.75f);
    PixelImage frame = s.Draw();
    EXPECT_EQ(frame.At(50, 50), UIRenderer::BarFill);
    EXPECT_EQ(frame.At(124, 50), UIRenderer::BarFill);
    EXPECT_EQ(frame.At(125, 50), UIRenderer::BarBackground);
    EXPECT_EQ(frame.At(149, 50), UIRenderer::BarBackground);
}

TEST(Drawing, GeometryThatIsNotFiniteIsNotDrawn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (Vector2 bad : {Vector2{nan, 0}, Vector2{0, inf}, Vector2{-inf, nan}}) {
        Screen s;
        auto& image = s.Image("Bad", bad, {40, 20}, {1, 0, 0, 1});
        image.gameObject().AddComponent<UI::Outline>();
        s.Image("BadSize", {0, 0}, bad, {1, 0, 0, 1});
        auto& text = s.Child("BadText", bad, {50, 20}).AddComponent<UI::Text>();
        text.text = "x";
        auto& slider = s.Child("BadSlider", bad, {50, 20}).AddComponent<UI::Slider>();
        slider.SetValue(0.5f);
        auto& huge = s.Child("HugeText", {0, 0}, {10, 10}).AddComponent<UI::Text>();
        huge.text = "x";
        huge.fontSize = std::numeric_limits<int>::max();  // drawn at the largest size, no overflow
        huge.color = {0, 0, 0, 1};
        s.Image("Fine", {-80, 0}, {10, 10}, {0, 1, 0, 1});
        PixelImage frame = s.Draw();
        EXPECT_EQ(frame.At(100, 50), kClear);
        EXPECT_EQ(frame.At(20, 50), kGreen);  // the rest of the frame is drawn
    }
}

}  // namespace

namespace {

// A quad turned 45 degrees about (100, 50), 40 units on a side, filled and with a picture.
Quad Turned(Vector2 centre, float half) {
    const float d = half * std::sqrt(2.0f);
    return {{{centre.x - d, centre.y},
             {centre.x, centre.y + d},
             {centre.x + d, centre.y},
             {centre.x, centre.y - d}}};
}

TEST(Drawing, TurnedAndScaledQuadsAreDrawnAsTwoTriangles) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    QuadPainter painter(renderer, 100);
    Quad diamond = Turned({50, 50}, 20);  // corners at x 21.7..78.3, y 21.7..78.3 up
    EXPECT_FALSE(diamond.Upright());
    painter.Fill(diamond, kRed);
    // Scaled to twice the width, upright: an edge-rounded rectangle.
    Quad wide{{{110, 40}, {110, 60}, {190, 60}, {190, 40}}};
    EXPECT_TRUE(wide.Upright());
    painter.Fill(wide, kBlue);
    SDL_RenderFlush(renderer);
    PixelImage frame(200, 100);
    SDL_ConvertPixels(200, 100, surface->format->format, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_RGBA32, frame.rgba.data(), 200 * 4);
    EXPECT_EQ(frame.At(50, 50), kRed);    // the centre
    EXPECT_EQ(frame.At(50, 25), kRed);    // near the top corner
    EXPECT_EQ(frame.At(25, 50), kRed);    // near the left corner
    EXPECT_EQ(frame.At(27, 27), kClear);  // the bounding box's corner lies outside the diamond
    EXPECT_EQ(frame.At(73, 73), kClear);
    EXPECT_EQ(frame.At(110, 50), kBlue);
    EXPECT_EQ(frame.At(189, 40), kBlue);
    EXPECT_EQ(frame.At(190, 50), kClear);
    EXPECT_TRUE(MatchesGolden(frame, "turned_quad", 0, 8));
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace

namespace {

// An overlay canvas's world units are its pixels once its root lies over the screen from the origin: the
// pixel (column, row from the top) that a world point falls on.
struct Pixel {
    int x, y;
};
Pixel PixelAt(Vector3 world, int frameHeight) {
    return {static_cast<int>(std::floor(world.x)), static_cast<int>(std::floor(frameHeight - world.y))};
}

// The screen made 200x100 and the canvas root laid over it with its pivot at the origin, as the renderer
// places it; the screen size comes back at the end.
struct OverScreen {
    explicit OverScreen(GameObject& canvas)
        : savedWidth(Engine::Screen::width()), savedHeight(Engine::Screen::height()) {
        Engine::Screen::SetResolution(200, 100);
        canvas.rectTransform()->SetDriven({0, 0}, {200, 100}, {0, 0}, Vector3::one(), Quaternion::identity(),
                                          0);
    }
    ~OverScreen() { Engine::Screen::SetResolution(savedWidth, savedHeight); }
    int savedWidth, savedHeight;
};

TEST(Drawing, AChildOfATurnedParentIsDrawnWhereItsWorldPointsLie) {
    Screen screen;
    OverScreen over(screen.canvas);
    GameObject& parent = screen.Child("Turned", {0, 0}, {60, 20});
    parent.transform().SetLocalEulerAngles({0, 0, 30});
    UI::Image& image = screen.Image("Red", {20, 0}, {24, 12}, {1, 0, 0, 1}, &parent);
    const PixelImage frame = screen.Draw();
    const Transform& placed = image.gameObject().transform();
    // Points well inside the child's rectangle (its own space, from its pivot) are red; points a few units
    // past each edge are not, and neither is where the child would sit if its parent were not turned.
    const Vector3 inside[] = {{0, 0, 0}, {-9, -3, 0}, {9, 3, 0}, {-9, 3, 0}, {9, -3, 0}};
    for (Vector3 local : inside) {
        Pixel p = PixelAt(placed.TransformPoint(local), 100);
        EXPECT_EQ(frame.At(p.x, p.y), kRed) << local.x << "," << local.y;
    }
    const Vector3 outside[] = {{-16, 0, 0}, {16, 0, 0}, {0, -10, 0}, {0, 10, 0}};
    for (Vector3 local : outside) {
        Pixel p = PixelAt(placed.TransformPoint(local), 100);
        EXPECT_EQ(frame.At(p.x, p.y), kClear) << local.x << "," << local.y;
    }
    // Unturned, the child's centre would be at (120, 50); turned 30 degrees it is at about (117.3, 60).
    EXPECT_EQ(frame.At(123, 50), kClear);
    const Vector3 centre = placed.position();
    EXPECT_NEAR(centre.x, 100 + 20 * std::cos(3.14159265f / 6), 1e-3);
    EXPECT_NEAR(centre.y, 50 + 20 * std::sin(3.14159265f / 6), 1e-3);
}

TEST(Drawing, AChildOfAScaledParentFillsTheRoundedBoxOfItsWorldCorners) {
    Screen screen;
    OverScreen over(screen.canvas);
    GameObject& parent = screen.Child("Scaled", {-40, 0}, {40, 40});
    parent.transform().SetLocalScale({2, 0.5f, 1});
    UI::Image& image = screen.Image("Red", {10, 10}, {20, 21}, {1, 0, 0, 1}, &parent);
    const PixelImage frame = screen.Draw();
    Vector3 corners[4];
    image.gameObject().rectTransform()->GetWorldCorners(corners);
    // Centre (60 + 2*10, 50 + 0.5*10) = (80, 55); 40 x 10.5 pixels: x 60..100, y 49.75..60.25 up.
    EXPECT_NEAR(corners[0].x, 60, 1e-4);
    EXPECT_NEAR(corners[2].x, 100, 1e-4);
    EXPECT_NEAR(corners[0].y, 49.75, 1e-4);
    EXPECT_NEAR(corners[2].y, 60.25, 1e-4);
    // Upright, so each edge is rounded on its own: rows 100-60 = 40 down to 100-50 = 50.
    const int left = static_cast<int>(std::lround(corners[0].x)),
              right = static_cast<int>(std::lround(corners[2].x));
    const int top = 100 - static_cast<int>(std::lround(corners[2].y));
    const int bottom = 100 - static_cast<int>(std::lround(corners[0].y));
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool in = x >= left && x < right && y >= top && y < bottom;
            wrong += frame.At(x, y) != (in ? kRed : kClear);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(left, 60);
    EXPECT_EQ(top, 40);
}

}  // namespace

namespace {

struct CameraCase {
    int width, height;
    bool orthographic;
};

// A canvas shown through a turned camera, with a red 80x40 image off its centre and at one screen size.
class CameraCanvasDrawing : public ::testing::TestWithParam<CameraCase> {
protected:
    void SetUp() override {
        savedWidth = Engine::Screen::width(), savedHeight = Engine::Screen::height();
        Engine::Screen::SetResolution(GetParam().width, GetParam().height);
        GameObject& eye = GameObject::Create("UICamera");
        eye.transform().SetPosition({300, -40, -50});
        eye.transform().SetEulerAngles({10, 20, 5});
        camera = &eye.AddComponent<Camera>();
        camera->orthographic = GetParam().orthographic;
        GameObject& root = GameObject::Create("Canvas", nullptr, true);
        canvas = &root.AddComponent<UI::Canvas>();
        canvas->renderMode = UI::RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = camera;
        canvas->planeDistance = 30;
        canvas->sortingOrder = 10;
        root.AddComponent<UI::CanvasScaler>().referenceResolution = {200, 100};
        GameObject& go = GameObject::Create("Red", &root, true);
        go.rectTransform()->SetAnchorMin({0.25f, 0.75f});
        go.rectTransform()->SetAnchorMax({0.25f, 0.75f});
        go.rectTransform()->SetAnchoredPosition({10, -20});
        go.rectTransform()->SetSizeDelta({40, 20});
        go.AddComponent<UI::Image>().color = {1, 0, 0, 1};
        image = go.rectTransform();
    }
    void TearDown() override { Engine::Screen::SetResolution(savedWidth, savedHeight); }
    PixelImage Draw() {
        UIRenderer renderer(GetParam().width, GetParam().height);
        renderer.Draw(world);
        return renderer.ReadPixels();
    }
    // The frame's pixel under a screen point (pixels from the bottom left).
    Color32 At(const PixelImage& frame, Vector2 screen) const {
        return frame.At(static_cast<int>(std::floor(screen.x)),
                        static_cast<int>(std::floor(GetParam().height - screen.y)));
    }

    World world;
    int savedWidth = 0, savedHeight = 0;
    Camera* camera = nullptr;
    UI::Canvas* canvas = nullptr;
    RectTransform* image = nullptr;
};

TEST_P(CameraCanvasDrawing, AnObjectsPivotIsDrawnWhereTheCameraProjectsItsPosition) {
    const PixelImage frame = Draw();
    const Vector2 pivot = RectTransformUtility::WorldToScreenPoint(camera, image->position());
    const float s = static_cast<float>(GetParam().width) / 200;  // canvas units to pixels
    // The camera canvas fills the view as an overlay would: the pivot is at (0.25 w + 10 s, 0.75 h - 20 s).
    EXPECT_NEAR(pivot.x, 0.25f * GetParam().width + 10 * s, 0.05f * s);
    EXPECT_NEAR(pivot.y, 0.75f * GetParam().height - 20 * s, 0.05f * s);
    EXPECT_EQ(At(frame, pivot), kRed);
    EXPECT_EQ(At(frame, pivot + Vector2{15 * s, 7 * s}), kRed);
    EXPECT_EQ(At(frame, pivot + Vector2{-15 * s, -7 * s}), kRed);
    EXPECT_EQ(At(frame, pivot + Vector2{25 * s, 0}), kClear);
    EXPECT_EQ(At(frame, pivot + Vector2{0, -14 * s}), kClear);
}

TEST_P(CameraCanvasDrawing, OverlayCanvasesAreDrawnOverCameraCanvasesWhateverTheirOrder) {
    GameObject& overlay = GameObject::Create("Overlay", nullptr, true);
    overlay.AddComponent<UI::Canvas>().sortingOrder = -5;
    GameObject& cover = GameObject::Create("Blue", &overlay, true);
    cover.rectTransform()->SetAnchorMin({0, 0});
    cover.rectTransform()->SetAnchorMax({1, 1});
    cover.rectTransform()->SetSizeDelta({0, 0});
    cover.AddComponent<UI::Image>().color = {0, 0, 1, 1};
    const PixelImage frame = Draw();
    EXPECT_EQ(At(frame, RectTransformUtility::WorldToScreenPoint(camera, image->position())), kBlue);
}

TEST_P(CameraCanvasDrawing, AnImageBehindTheCameraIsNeitherDrawnNorHit) {
    canvas->gameObject().AddComponent<UI::GraphicRaycaster>();
    // Moved behind the camera on its axis, facing the same way: a perspective projection would show it
    // mirrored over the middle of the screen.
    image->SetSizeDelta({150, 90});
    image->SetPosition(camera->transform().position() - camera->transform().forward() * 10.0f);
    const Vector2 middle{GetParam().width / 2.0f, GetParam().height / 2.0f};
    const PixelImage frame = Draw();
    int red = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) red += frame.At(x, y) == kRed;
    EXPECT_EQ(red, 0);
    EventSystems::PointerEventData data;
    data.position = middle;
    std::vector<EventSystems::RaycastResult> hits;
    canvas->gameObject().GetComponent<UI::GraphicRaycaster>()->Raycast(data, hits);
    EXPECT_TRUE(hits.empty());
    // Back in front it is both.
    image->SetPosition(camera->transform().position() + camera->transform().forward() * 20.0f);
    EXPECT_EQ(At(Draw(), middle), kRed);
    hits.clear();
    canvas->gameObject().GetComponent<UI::GraphicRaycaster>()->Raycast(data, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_GT(hits[0].distance, 0);
}

INSTANTIATE_TEST_SUITE_P(TwoScreens, CameraCanvasDrawing,
                         ::testing::Values(CameraCase{200, 100, false}, CameraCase{300, 150, false},
                                           CameraCase{200, 100, true}, CameraCase{300, 150, true}));

}  // namespace
