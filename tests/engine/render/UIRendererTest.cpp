// The interface renderer, headless: pixels of images, sliders and texts, draw order, activation and scaling.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/TestPictures.h"
#include "engine/render/TextCache.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::Render;

namespace {

using RenderTest::kBlue;
using RenderTest::kRed;
// Draws small scenes into an off-screen frame and checks the pixels read back. The scene tests
// first make a World, fill it with canvases and children through the helpers, then make a
// UIRenderer of a chosen size, call Draw and look at ReadPixels. Scene positions are canvas units
// from the parent's centre with y up, while frame pixels count from the top left with y down, so
// the expected boxes are flipped vertically. The tests of the text cache look at the counts in
// renderer.texts() instead, and the font test asks SDL_ttf directly.
constexpr Color32 kClear = UIRenderer::ClearColor;

// The default reference equals the 200x100 frame that most tests draw, which makes one canvas unit
// one pixel.
GameObject& MakeCanvas(const std::string& name, int sortingOrder = 0, Vector2 reference = {200, 100}) {
    GameObject& go = GameObject::Create(name, nullptr, true);
    go.AddComponent<UI::Canvas>().sortingOrder = sortingOrder;
    go.AddComponent<UI::CanvasScaler>().referenceResolution = reference;
    return go;
}

// A child placed by anchoredPosition and sizeDelta around the parent's centre.
GameObject& MakeChild(const std::string& name, GameObject& parent, Vector2 position, Vector2 size) {
    GameObject& go = GameObject::Create(name, &parent, true);
    go.rectTransform()->SetAnchoredPosition(position);
    go.rectTransform()->SetSizeDelta(size);
    return go;
}

// Returns the component so that a caller can go on to cull or disable it in the same statement.
UI::Image& AddImage(GameObject& go, Color colour) {
    auto& image = go.AddComponent<UI::Image>();
    image.color = colour;
    return image;
}

// With the exclusive ends {110, 30, 150, 50} is 40x20 pixels, and {0, 0, 0, 0} contains no pixel
// at all, which the tests use to ask for an entirely clear frame.
struct Box {
    int x0, y0, x1, y1;  // pixels, x1 and y1 exclusive
    bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Pixels inside `box` equal to `inside`, and pixels outside it equal to `outside`, over the whole frame.
void ExpectBox(const PixelImage& frame, Box box, Color32 inside, Color32 outside) {
    // Mismatches are counted and checked once at the end; an expectation per pixel could print
    // 20,000 failures for a 200x100 frame.
    int wrongInside = 0, wrongOutside = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            Color32 c = frame.At(x, y);
            if (box.Contains(x, y)) {
                wrongInside += c != inside;
            } else {
                wrongOutside += c != outside;
            }
        }
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0);
}

TEST(UIRenderer, AnImageFillsItsRectangleAndNothingElse) {
    World world;
    GameObject& canvas = MakeCanvas("Canvas");
    // Canvas 200x100, centre (100, 50); the image's 40x20 box sits at (110..150, 50..70) with y up.
    AddImage(MakeChild("Red", canvas, {30, 10}, {40, 20}), {1, 0, 0, 1});
    UIRenderer renderer(200, 100);
    ASSERT_TRUE(renderer.ok());
    renderer.Draw(world);
    PixelImage frame = renderer.ReadPixels();
    ASSERT_EQ(frame.width, 200);
    ASSERT_EQ(frame.height, 100);
    // The box's y range 50..70, counted upwards, becomes rows 100 - 70 = 30 to 100 - 50 = 50 from
    // the top.
    ExpectBox(frame, {110, 30, 150, 50}, kRed, kClear);
}

TEST(UIRenderer, CanvasScalerScalesChildrenToTheScreen) {
    World world;
    GameObject& canvas = MakeCanvas("Canvas", 0, {200, 100});
    AddImage(MakeChild("Red", canvas, {30, 10}, {40, 20}), {1, 0, 0, 1});
    UIRenderer renderer(400, 200);  // twice the reference resolution
    renderer.Draw(world);
    // The box of the unscaled scene, {110, 30, 150, 50}, with each edge doubled.
    ExpectBox(renderer.ReadPixels(), {220, 60, 300, 100}, kRed, kClear);
}

TEST(UIRenderer, StretchedChildrenFollowTheirParentsRectangle) {
    World world;
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& panel = MakeChild("Panel", canvas, {-50, 0}, {100, 100});  // left half of the canvas
    GameObject& fill = GameObject::Create("Fill", &panel, true);
    fill.rectTransform()->SetAnchorMin({0, 0});
    fill.rectTransform()->SetAnchorMax({1, 0.5f});  // lower half of the panel
    fill.rectTransform()->SetSizeDelta({0, 0});
    AddImage(fill, {0, 0, 1, 1});
    UIRenderer renderer(200, 100);
    renderer.Draw(world);
    // The panel's centre is at x 100 - 50 = 50, so it spans 0..100 over the full height. The fill
    // takes its lower half, y 0..50 upwards, which is rows 50..100 from the top.
    ExpectBox(renderer.ReadPixels(), {0, 50, 100, 100}, kBlue, kClear);
}

TEST(UIRenderer, CanvasesDrawBySortingOrderAndChildrenOverParents) {
    World world;
    // Made before the lower canvas on purpose: drawing in order of creation would put it
    // underneath and fail the first check.
    GameObject& top = MakeCanvas("Top", 10);  // made first, drawn last
    AddImage(MakeChild("Blue", top, {0, 0}, {20, 20}), {0, 0, 1, 1});
    GameObject& bottom = MakeCanvas("Bottom", 0);
    GameObject& parent = MakeChild("Parent", bottom, {0, 0}, {100, 60});
    AddImage(parent, {0, 1, 0, 1});
    AddImage(MakeChild("Child", parent, {0, 0}, {60, 40}), {1, 0, 0, 1});
    UIRenderer renderer(200, 100);
    renderer.Draw(world);
    // Along row 50 the parent spans x 50..150, its child 70..130 and the blue image 90..110, so
    // the four probes at 100, 75, 55 and 10 each meet a different topmost layer.
    PixelImage frame = renderer.ReadPixels();
    EXPECT_EQ(frame.At(100, 50), kBlue);                     // the higher canvas covers the lower
    EXPECT_EQ(frame.At(75, 50), kRed);                       // the child covers its parent
    EXPECT_EQ(frame.At(55, 50), (Color32{0, 255, 0, 255}));  // the parent shows around the child
    EXPECT_EQ(frame.At(10, 50), kClear);
}

TEST(UIRenderer, LeavesOutInactiveObjectsDisabledComponentsAndRootsWithoutCanvas) {
    World world;
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& hidden = MakeChild("Hidden", canvas, {-50, 0}, {40, 40});
    AddImage(hidden, {1, 0, 0, 1});
    // Active itself, so it can only be left out because its parent is inactive.
    AddImage(MakeChild("UnderHidden", hidden, {0, 0}, {10, 10}), {1, 0, 0, 1});
    hidden.SetActive(false);
    AddImage(MakeChild("Disabled", canvas, {50, 0}, {40, 40}), {1, 0, 0, 1}).SetEnabled(false);
    // A root with an image but no Canvas component; nothing of it may reach the frame.
    GameObject& noCanvas = GameObject::Create("NoCanvas", nullptr, true);
    AddImage(noCanvas, {1, 0, 0, 1});
    GameObject& offCanvas = MakeCanvas("OffCanvas");
    // Only the Canvas component is switched off. The object stays active, and its child must
    // vanish all the same.
    offCanvas.GetComponent<UI::Canvas>()->SetEnabled(false);
    AddImage(MakeChild("Inside", offCanvas, {0, 0}, {40, 40}), {1, 0, 0, 1});
    UIRenderer renderer(200, 100);
    renderer.Draw(world);
    ExpectBox(renderer.ReadPixels(), {0, 0, 0, 0}, kClear, kClear);
    hidden.SetActive(true);  // the same scene with the object shown again
    renderer.Draw(world);
    // The hidden object is centred at (50, 50) and 40x40 in size; its 10x10 child lies inside in
    // the same red, so one box describes both. The disabled image and the two roots must still be
    // absent.
    ExpectBox(renderer.ReadPixels(), {30, 30, 70, 70}, kRed, kClear);
}

TEST(UIRenderer, ACulledImageIsLeftOutAndItsChildrenStillDrawn) {
    World world;
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& culled = MakeChild("Culled", canvas, {0, 0}, {100, 60});
    // Unlike an inactive object, a culled image drops only its own picture and the walk goes on to
    // its children: none of the 100x60 blue may show, but the red square must.
    AddImage(culled, {0, 0, 1, 1}).cull = true;
    AddImage(MakeChild("Inside", culled, {0, 0}, {20, 20}), {1, 0, 0, 1});
    UIRenderer renderer(200, 100);
    renderer.Draw(world);
    ExpectBox(renderer.ReadPixels(), {90, 40, 110, 60}, kRed, kClear);
}

TEST(UIRenderer, TranslucentImagesBlendOverWhatIsBelow) {
    World world;
    GameObject& canvas = MakeCanvas("Canvas");
    AddImage(MakeChild("White", canvas, {0, 0}, {200, 100}), {1, 1, 1, 1});
    AddImage(MakeChild("HalfBlack", canvas, {0, 0}, {20, 20}), {0, 0, 0, 0.5f});
    UIRenderer renderer(200, 100);
    renderer.Draw(world);
    // Half-opaque black over white gives 255 * 0.5 = 127.5, and the tolerance of 2 takes up the
    // rounding. The frame itself stays opaque.
    Color32 c = renderer.ReadPixels().At(100, 50);
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_EQ(c.a, 255);
}

TEST(UIRenderer, TranslucentTurnedImagesBlendAfterAnOpaqueOne) {
    // An opaque upright fill leaves the renderer's blend mode at none; a turned fill drawn after it (as
    // triangles) must still blend.
    for (float turn : {0.0f, 45.0f, 90.0f}) {
        World world;
        GameObject& canvas = MakeCanvas("Canvas");
        AddImage(MakeChild("Blue", canvas, {0, 0}, {200, 100}), {0, 0, 1, 1});
        GameObject& half = MakeChild("HalfRed", canvas, {0, 0}, {40, 40});
        // The square is turned about its centre, so the probe at (100, 50) lies well inside it at
        // each of the three angles.
        half.transform().SetLocalEulerAngles({0, 0, turn});
        AddImage(half, {1, 0, 0, 0.5f});
        UIRenderer renderer(200, 100);
        renderer.Draw(world);
        Color32 c = renderer.ReadPixels().At(100, 50);
        // Half red over full blue leaves about 127.5 in both channels. Without blending the pixel
        // would be pure red, 255 and 0.
        EXPECT_NEAR(c.r, 128, 3) << turn;
        EXPECT_NEAR(c.b, 127, 3) << turn;
    }
}

TEST(UIRenderer, ASliderAtOneHalfFillsHalfItsBar) {
    World world;
    GameObject& canvas = MakeCanvas("Canvas");
    auto& slider = MakeChild("Progress", canvas, {0, -20}, {100, 10}).AddComponent<UI::Slider>();
    slider.SetValue(0.5f);
    UIRenderer renderer(200, 100);
    renderer.Draw(world);
    PixelImage frame = renderer.ReadPixels();
    // The bar spans x 50..150 and y 65..75 (top down).
    int fill = 0, background = 0, other = 0;
    for (int y = 65; y < 75; ++y)
        for (int x = 50; x < 150; ++x) {
            Color32 c = frame.At(x, y);
            if (c == UIRenderer::BarFill) {
                ++fill;
                // Checked by position as well as by count, since 500 pixels of each colour could
                // also come from a bar filled from the wrong end.
                EXPECT_LT(x, 100);
            } else if (c == UIRenderer::BarBackground) {
                ++background;
                EXPECT_GE(x, 100);
            } else {
                ++other;
            }
        }
    // The bar has 100 * 10 = 1000 pixels, and a value of 0.5 gives each colour 50 columns of 10.
    EXPECT_EQ(fill, 500);
    EXPECT_EQ(background, 500);
    EXPECT_EQ(other, 0);
    // The columns just outside the bar, 49 and 150, show that it does not spill over its edges.
    EXPECT_EQ(frame.At(49, 70), kClear);
    EXPECT_EQ(frame.At(150, 70), kClear);

    // The same renderer draws again, so the new value must show in the next frame; column 149 is
    // the bar's last.
    slider.SetValue(1);
    renderer.Draw(world);
    EXPECT_EQ(renderer.ReadPixels().At(149, 70), UIRenderer::BarFill);
}

TEST(UIRenderer, ASliderWithImagesOfItsOwnDrawsNoDefaultBar) {
    World world;
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& go = MakeChild("Slider", canvas, {0, 0}, {100, 10});
    go.AddComponent<UI::Slider>().SetValue(1);
    // Has the slider's own size and centre, so the whole 100x10 area is expected in red, with
    // neither of the default bar colours in it.
    AddImage(MakeChild("Background", go, {0, 0}, {100, 10}), {1, 0, 0, 1});
    UIRenderer renderer(200, 100);
    renderer.Draw(world);
    ExpectBox(renderer.ReadPixels(), {50, 45, 150, 55}, kRed, kClear);
}

// Pixels other than the clear colour inside and outside a box.
std::pair<int, int> InkInsideAndOutside(const PixelImage& frame, Box box) {
    // Any difference from the clear colour counts as ink, including the faint edge pixels of
    // smoothed glyphs.
    int inside = 0, outside = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.At(x, y) != kClear) (box.Contains(x, y) ? inside : outside)++;
    return {inside, outside};
}

TEST(UIRenderer, AChineseTextDrawsInsideItsRectangleOnly) {
    World world;
    GameObject& canvas = MakeCanvas("Canvas");
    auto& text = MakeChild("Label", canvas, {0, 0}, {180, 40}).AddComponent<UI::Text>();
    text.text = "正在检查更新";
    text.fontSize = 20;
    UIRenderer renderer(200, 100);
    renderer.Draw(world);
    auto [inside, outside] = InkInsideAndOutside(renderer.ReadPixels(), {10, 30, 190, 70});
    // A lower bound that an empty frame or a few stray pixels would not reach.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST(UIRenderer, TextIsCentredInItsRectangleAndInItsColour) {
    World world;
    GameObject& canvas = MakeCanvas("Canvas");
    auto& text = MakeChild("Percent", canvas, {-50, 0}, {100, 100}).AddComponent<UI::Text>();  // left half
    text.text = "50%";
    text.fontSize = 24;
    text.color = {1, 0, 0, 1};
    UIRenderer renderer(200, 100);
    renderer.Draw(world);
    PixelImage frame = renderer.ReadPixels();
    // The bounds start inside out, so the first ink pixel sets all four. With no ink at all maxX
    // stays -1, which the assertion after the loop catches before the middle is worked out.
    int minX = 200, maxX = -1, minY = 100, maxY = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            Color32 c = frame.At(x, y);
            if (c == kClear) continue;
            EXPECT_EQ(c.g, 0);  // red ink blended over black
            EXPECT_EQ(c.b, 0);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    ASSERT_GE(maxX, 0);
    // The ink's middle is near the middle of the left half (50, 50); glyph side bearings allow a few pixels.
    EXPECT_NEAR((minX + maxX) / 2.0, 50, 4);
    EXPECT_NEAR((minY + maxY) / 2.0, 50, 6);
}

TEST(UIRenderer, FontSizeGrowsWithTheCanvasScale) {
    // Each call has its own World and renderer, so nothing cached at one scale can serve the
    // other.
    auto inkHeight = [](int screenWidth, int screenHeight) {
        World world;
        GameObject& canvas = MakeCanvas("Canvas", 0, {200, 100});
        auto& text = MakeChild("Label", canvas, {0, 0}, {200, 100}).AddComponent<UI::Text>();
        text.text = "更新";
        text.fontSize = 20;
        UIRenderer renderer(screenWidth, screenHeight);
        renderer.Draw(world);
        PixelImage frame = renderer.ReadPixels();
        // If nothing is drawn the result is -1 - 100 + 1 = -100 for the small frame, which fails
        // the check for more than 10 rows.
        int minY = frame.height, maxY = -1;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (frame.At(x, y) != kClear) minY = std::min(minY, y), maxY = std::max(maxY, y);
        return maxY - minY + 1;
    };
    int small = inkHeight(200, 100);
    int large = inkHeight(400, 200);
    EXPECT_GT(small, 10);
    // At scale 2 the ink should be twice as high; 3 pixels are allowed because glyphs are
    // rasterised anew at the larger size and their edges round differently.
    EXPECT_NEAR(large, 2 * small, 3);
}

TEST(UIRenderer, TheInterfaceFontHasTheGlyphsOfTheShellsTexts) {
    // No renderer exists in this test to start SDL_ttf, so it is started and shut down here;
    // TTF_Init returns 0 on success.
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFontIndex(UIRenderer::DefaultFontPath().c_str(), 20, 0);
    ASSERT_NE(font, nullptr) << UIRenderer::DefaultFontPath();
    // A char32_t string yields one whole code point per step, which is what TTF_GlyphIsProvided32
    // takes; the bytes of a UTF-8 string would not do.
    for (char32_t ch : std::u32string(U"正在检查更新下载资源解压失败请重试网络连接"))
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(ch))) << static_cast<uint32_t>(ch);
    TTF_CloseFont(font);
    TTF_Quit();
}

TEST(UIRenderer, KeepsTextTexturesAndRendersAgainOnlyForANewTextOrSize) {
    World world;
    GameObject& canvas = MakeCanvas("Canvas");
    auto& text = MakeChild("Label", canvas, {0, 0}, {180, 40}).AddComponent<UI::Text>();
    text.text = "下载中";
    UIRenderer renderer(200, 100);
    renderer.Draw(world);
    renderer.Draw(world);
    // Two frames with an unchanged text must cost one rendering, so the second was served from the
    // cache.
    EXPECT_EQ(renderer.texts().rendered(), 1);
    text.color = {1, 1, 0, 0.5f};  // a colour or a fade tints the same texture
    renderer.Draw(world);
    EXPECT_EQ(renderer.texts().rendered(), 1);
    text.fontSize = 30;
    renderer.Draw(world);
    EXPECT_EQ(renderer.texts().rendered(), 2);
    text.fontStyle = UI::FontStyle::Bold;
    renderer.Draw(world);
    EXPECT_EQ(renderer.texts().rendered(), 3);
    // Back to the style and size of the first frames. Their texture was last used only a few
    // frames ago and is still held, so the count stays at 3.
    text.fontStyle = UI::FontStyle::Normal;
    text.fontSize = 14;
    renderer.Draw(world);  // the first texture again
    EXPECT_EQ(renderer.texts().rendered(), 3);
}

TEST(UIRenderer, DropsTextTexturesUnusedForAWhile) {
    World world;
    GameObject& canvas = MakeCanvas("Canvas");
    auto& text = MakeChild("Percent", canvas, {0, 0}, {180, 40}).AddComponent<UI::Text>();
    UIRenderer renderer(200, 100);
    for (int i = 0; i < 3 * TextCache::KeepFrames; ++i) {
        // The text changes with each frame and repeats only after 1000 of them, so the cache is
        // offered a new texture again and again.
        text.text = std::to_string(i % 1000) + "%";
        renderer.Draw(world);
    }
    // One text is drawn per frame, so the textures used in the last KeepFrames frames can number
    // at most KeepFrames.
    EXPECT_LE(renderer.texts().size(), static_cast<size_t>(TextCache::KeepFrames));
}

TEST(UIRenderer, DropsATextTextureExactlyKeepFramesAfterItsLastUse) {
    World world;
    GameObject& canvas = MakeCanvas("Canvas");
    auto& text = MakeChild("Label", canvas, {0, 0}, {180, 40}).AddComponent<UI::Text>();
    UIRenderer renderer(200, 100);
    // "A" is shown in these frames and "B" in all others; a texture is kept while its last use is fewer
    // than KeepFrames frames back.
    const std::vector<int64_t> framesOfA = {0, 60, 61, 200, 201 + TextCache::KeepFrames};
    // -1 stands for "not shown yet"; kept() counts such a text as holding no texture.
    int64_t lastA = -1, lastB = -1;
    for (int64_t frame = 0; frame < 3 * TextCache::KeepFrames + 100; ++frame) {
        const bool a = std::find(framesOfA.begin(), framesOfA.end(), frame) != framesOfA.end();
        text.text = a ? "A" : "B";
        (a ? lastA : lastB) = frame;
        renderer.Draw(world);
        auto kept = [&](int64_t last) { return last >= 0 && frame - last < TextCache::KeepFrames ? 1u : 0u; };
        // Checked after each frame so that dropping a texture one frame early or late fails. "A",
        // used in frame 200, must still count in frame 199 + KeepFrames and be gone in 200 +
        // KeepFrames, one frame before the list shows it again.
        ASSERT_EQ(renderer.texts().size(), kept(lastA) + kept(lastB)) << "frame " << frame;
    }
}

TEST(UIRenderer, TheSameStateGivesTheSamePixels) {
    // World, scene and renderer are all made anew in each call, so the two results share no cached
    // texture or leftover pixels.
    auto draw = [] {
        World world;
        GameObject& canvas = MakeCanvas("Canvas");
        AddImage(MakeChild("Back", canvas, {0, 0}, {200, 100}), {0.08f, 0.09f, 0.12f, 1});
        // 0.37 of 150 is 55.5 pixels, so the fill's edge falls between two columns and has to be
        // rounded the same way both times.
        MakeChild("Bar", canvas, {0, -30}, {150, 8}).AddComponent<UI::Slider>().SetValue(0.37f);
        MakeChild("Label", canvas, {0, 0}, {180, 30}).AddComponent<UI::Text>().text = "正在下载 37%";
        UIRenderer renderer(200, 100);
        renderer.Draw(world);
        return renderer.ReadPixels().rgba;
    };
    EXPECT_EQ(draw(), draw());
}

}  // namespace
