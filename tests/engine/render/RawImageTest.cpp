// Raw images drawn headless: a bundle texture stretched over the rectangle, the right way up and tinted;
// nothing without a texture; each picture decoded once and let go with its bundle.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/AssetBundle.h"
#include "engine/AssetBundleWriter.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/PixelImage.h"
#include "engine/render/TestPictures.h"
#include "engine/render/TextureCache.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::Render;

namespace {

using RenderTest::kBlue;
using RenderTest::kGreen;
using RenderTest::kRed;
using RenderTest::kWhite;

// Draws one raw image on a 200x100 canvas and probes single pixels of the frame read back. The
// assets come from a bundle built in memory, a four-colour PNG and a plain text; the bundle owns
// them, so it has to live as long as the picture is to show. Each test declares it before its
// Canvas, which is therefore destroyed first. Canvas::Draw reuses one renderer, so its texture
// cache carries over from draw to draw.
std::unique_ptr<AssetBundle> PictureBundle() {
    AssetBundleWriter writer;
    writer.AddTexture("quadrants.png", RenderTest::QuadrantPng());
    writer.AddText("note.txt", "not a picture");
    return AssetBundle::LoadFromMemory(writer.ToBytes());
}

// A channel may be off by 8 at most, so 247 passes for 255 and 246 does not; alpha has to match
// exactly.
bool Near(Color32 a, Color32 b) {
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8 && a.a == b.a;
}

// Members are built in the order declared: the world comes before the objects created in it, and
// root before raw, whose initialiser uses it. They are destroyed in reverse, the renderer before
// the world.
struct Canvas {
    World world;
    GameObject& root = RenderTest::Canvas200x100();
    UI::RawImage& raw = [this]() -> UI::RawImage& {
        GameObject& go = GameObject::Create("Bg", &root, true);
        go.rectTransform()->SetAnchoredPosition({30, 10});  // x 110..150, y 50..70 up: rows 30..50 down
        go.rectTransform()->SetSizeDelta({40, 20});
        return go.AddComponent<UI::RawImage>();
    }();
    UIRenderer renderer{200, 100};
    PixelImage Draw() {
        renderer.Draw(world);
        return renderer.ReadPixels();
    }
};

TEST(RawImage, StretchesItsTextureOverTheRectangleTheRightWayUp) {
    auto bundle = PictureBundle();
    Canvas c;
    c.raw.texture = bundle->LoadAsset("quadrants.png");
    PixelImage frame = c.Draw();
    // The samples lie about 4 pixels in from the corners of columns 110..149 and rows 30..49, away
    // from the seams at 130 and 40. Upside down, blue would be here; mirrored, green.
    EXPECT_TRUE(Near(frame.At(114, 34), kRed));
    EXPECT_TRUE(Near(frame.At(146, 34), kGreen));
    EXPECT_TRUE(Near(frame.At(114, 46), kBlue));
    EXPECT_TRUE(Near(frame.At(146, 46), kWhite));
    EXPECT_EQ(frame.At(109, 40), UIRenderer::ClearColor);
    EXPECT_EQ(frame.At(150, 40), UIRenderer::ClearColor);
    EXPECT_EQ(frame.At(130, 29), UIRenderer::ClearColor);
    EXPECT_EQ(frame.At(130, 50), UIRenderer::ClearColor);
}

TEST(RawImage, IsTintedByItsColour) {
    auto bundle = PictureBundle();
    Canvas c;
    c.raw.texture = bundle->LoadAsset("quadrants.png");
    c.raw.color = {0, 1, 0, 1};
    PixelImage frame = c.Draw();
    EXPECT_TRUE(Near(frame.At(146, 46), kGreen));                   // white times green
    EXPECT_TRUE(Near(frame.At(114, 34), (Color32{0, 0, 0, 255})));  // red times green
    c.raw.color = {1, 1, 1, 0};
    EXPECT_EQ(c.Draw().At(146, 46), UIRenderer::ClearColor);
}

TEST(RawImage, WithoutATextureOrWithOneThatIsNoPictureNothingIsDrawn) {
    auto bundle = PictureBundle();
    Canvas c;
    PixelImage frame = c.Draw();
    EXPECT_EQ(frame.At(130, 40), UIRenderer::ClearColor);
    c.raw.texture = bundle->LoadAsset("note.txt");
    EXPECT_EQ(c.Draw().At(130, 40), UIRenderer::ClearColor);
}

TEST(RawImage, EachPictureIsDecodedOnceAndLetGoWithItsBundle) {
    auto bundle = PictureBundle();
    Canvas c;
    c.raw.texture = bundle->LoadAsset("quadrants.png");
    for (int i = 0; i < 5; ++i) c.Draw();
    EXPECT_EQ(c.renderer.textures().decoded(), 1);
    EXPECT_EQ(c.renderer.textures().size(), 1u);
    bundle.reset();  // the bundle releases its assets: the handle reads as null
    EXPECT_EQ(c.Draw().At(130, 40), UIRenderer::ClearColor);
    // Read after one more draw, so the entry may go at the release or as late as that draw.
    EXPECT_EQ(c.renderer.textures().size(), 0u);
}

}  // namespace
