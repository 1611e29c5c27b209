// The renderer installed as the engine core's screen read-back: RGB pixels of the current world, and RGB
// PNGs.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/ScreenReadBack.h"
#include "engine/World.h"
#include "engine/render/PixelImage.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/ScreenReadBackSource.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::Render;

namespace {

// Checks the static ScreenReadBack calls in two states, with the renderer installed behind them
// and with no source at all. The fixture installs the source before each test and takes it out
// afterwards. One path encodes a generated gradient as PNG, decodes it and compares the pixels;
// the other builds a World, reads it at the size held by Screen and samples the bytes. Pictures
// are packed three bytes to a pixel, so pixel (x, y) starts at byte (y * width + x) * 3.
RgbImage Gradient(int width, int height) {
    RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.rgb[(static_cast<size_t>(y) * width + x) * 3];
            // In the 37x21 picture red runs 0 to 252 without a repeat and green is 0, 13, ... 247,
            // then 260 wrapped to 4, so each column and each row has a value of its own and a
            // swapped axis or channel shows up.
            p[0] = static_cast<uint8_t>(x * 7);
            p[1] = static_cast<uint8_t>(y * 13);
            p[2] = static_cast<uint8_t>(x + y);
        }
    return image;
}

class ScreenReadBackSource : public ::testing::Test {
protected:
    void SetUp() override { InstallScreenReadBack(); }
    void TearDown() override {
        ScreenReadBack::Uninstall();
        ScreenCapture::Release();
        // The resolution is static state; the 64x32 set by the screen test would otherwise carry
        // over into later tests of the process.
        Screen::SetResolution(1280, 720);
    }
};

TEST_F(ScreenReadBackSource, EncodesAnRgbPngWithoutAlphaThatDecodesToTheSamePixels) {
    RgbImage image = Gradient(37, 21);
    std::vector<uint8_t> png = ScreenReadBack::EncodePng(image);
    // 33 bytes are the signature (8) and the whole IHDR chunk (25), which makes the two indexed
    // reads below valid.
    ASSERT_GT(png.size(), 33u);
    // IHDR follows the 8-byte signature and its 8-byte chunk head: width, height, bit depth, colour type.
    EXPECT_EQ(png[24], 8);  // bits per channel
    EXPECT_EQ(png[25], 2);  // colour type 2: red-green-blue, no alpha
    std::string error;
    auto decoded = DecodeImage(png, &error);
    ASSERT_TRUE(decoded) << error;
    ASSERT_EQ(decoded->width, 37);
    ASSERT_EQ(decoded->height, 21);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x) {
            const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * 37 + x) * 3];
            ASSERT_EQ(decoded->At(x, y), (Color32{p[0], p[1], p[2], 255})) << x << "," << y;
        }
}

TEST_F(ScreenReadBackSource, RefusesPixelsThatDoNotFillThePicture) {
    RgbImage image = Gradient(4, 4);
    // Leaves 47 of the 48 bytes that 4x4 pixels need.
    image.rgb.pop_back();
    EXPECT_THROW(ScreenReadBack::EncodePng(image), std::runtime_error);
    EXPECT_THROW(ScreenReadBack::EncodePng(RgbImage{}), std::runtime_error);
}

TEST_F(ScreenReadBackSource, ReadsTheCurrentWorldAsRgbAtTheScreensSize) {
    World world;
    GameObject& canvas = GameObject::Create("Canvas", nullptr, true);
    canvas.AddComponent<UI::Canvas>();
    // Equal to the screen size set below, so the canvas scale is 1 and the red image covers x
    // 0..31.
    canvas.AddComponent<UI::CanvasScaler>().referenceResolution = {64, 32};
    GameObject& red = GameObject::Create("Red", &canvas, true);
    red.rectTransform()->SetAnchorMin({0, 0});
    red.rectTransform()->SetAnchorMax({0.5f, 1});  // left half of the screen
    red.rectTransform()->SetSizeDelta({0, 0});
    red.AddComponent<UI::Image>().color = {1, 0, 0, 1};
    Screen::SetResolution(64, 32);

    RgbImage screen = ScreenReadBack::ReadScreen();
    ASSERT_EQ(screen.width, 64);
    ASSERT_EQ(screen.height, 32);
    ASSERT_EQ(screen.rgb.size(), 64u * 32 * 3);
    auto at = [&](int x, int y) {
        const uint8_t* p = &screen.rgb[(static_cast<size_t>(y) * 64 + x) * 3];
        return Color32{p[0], p[1], p[2], 255};
    };
    EXPECT_EQ(at(5, 16), (Color32{255, 0, 0, 255}));
    Color32 clear = UIRenderer::ClearColor;
    EXPECT_EQ(at(60, 16), (Color32{clear.r, clear.g, clear.b, 255}));
}

TEST(ScreenReadBack, WithoutASourceReadingAndEncodingFail) {
    ScreenReadBack::Uninstall();
    EXPECT_FALSE(ScreenReadBack::Installed());
    EXPECT_THROW(ScreenReadBack::ReadScreen(), std::runtime_error);
    // One pixel with its three bytes is a complete picture, which leaves the absent source as the
    // reason to throw.
    EXPECT_THROW(ScreenReadBack::EncodePng(RgbImage{1, 1, {0, 0, 0}}), std::runtime_error);
}

}  // namespace
