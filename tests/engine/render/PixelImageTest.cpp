// Read-back of a frame and its PNG encoding: the bytes decode to the same size and pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Application.h"
#include "engine/FileRead.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/PixelImage.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::Render;

namespace {

// Sends pictures through the PNG encoder and decoder and compares the bytes that come back: one
// computed by Gradient in memory, and one rendered from a small canvas and passed through a
// temporary file. Input that cannot be coded must give an empty result and a reason in the error
// string. The last test captures the screen through a renderer that outlives single captures, so
// it releases that renderer and sets the resolution again when done.
PixelImage Gradient(int width, int height) {
    PixelImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Red rises by 7 a column, so 37 columns all differ (36 * 7 = 252). Green wraps in the
            // last of 21 rows (20 * 13 = 260, stored as 4), a value no other row has, so a moved
            // row or column shows.
            p[0] = static_cast<uint8_t>(x * 7);
            p[1] = static_cast<uint8_t>(y * 13);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = 255;
        }
    return image;
}

TEST(PixelImage, PngBytesDecodeToTheSamePicture) {
    PixelImage image = Gradient(37, 21);
    std::vector<uint8_t> png = EncodePng(image);
    // std::equal below reads eight bytes from png.begin() without checking for its end, so a
    // shorter result has to stop the test here.
    ASSERT_GT(png.size(), 8u);
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
    std::string error;
    auto decoded = DecodeImage(png, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width, 37);
    EXPECT_EQ(decoded->height, 21);
    EXPECT_EQ(decoded->rgba, image.rgba);
}

TEST(PixelImage, BytesThatAreNoPictureDoNotDecode) {
    std::string error;
    EXPECT_FALSE(DecodeImage({'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(DecodeImage({}));
}

TEST(PixelImage, AnEmptyPictureIsNotEncoded) {
    std::string error;
    EXPECT_TRUE(EncodePng(PixelImage{}, &error).empty());
    EXPECT_FALSE(error.empty());
}

TEST(PixelImage, ARenderedFrameWrittenAsPngReadsBackTheSame) {
    World world;
    GameObject& canvas = GameObject::Create("Canvas", nullptr, true);
    canvas.AddComponent<UI::Canvas>();
    canvas.AddComponent<UI::CanvasScaler>().referenceResolution = {160, 90};
    GameObject& bar = GameObject::Create("Bar", &canvas, true);
    bar.rectTransform()->SetSizeDelta({100, 10});
    bar.AddComponent<UI::Slider>().SetValue(0.25f);
    auto& label = GameObject::Create("Label", &canvas, true).AddComponent<UI::Text>();
    label.text = "检查更新";
    UIRenderer renderer(160, 90);
    renderer.Draw(world);
    PixelImage frame = renderer.ReadPixels();

    // The process id keeps test processes that run at the same time off each other's file.
    auto path =
        std::filesystem::temp_directory_path() / ("vantra-frame-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(WritePng(frame, path.string(), &error)) << error;
    std::string png = Engine::ReadWholeFile(path.string()).value_or("");
    // Removed before decoding is asserted, so a picture that fails to decode leaves no file
    // behind. A file that could not be read arrives as empty bytes and fails at that assertion.
    std::filesystem::remove(path);
    auto decoded = DecodeImage(std::vector<uint8_t>(png.begin(), png.end()), &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width, 160);
    EXPECT_EQ(decoded->height, 90);
    EXPECT_EQ(decoded->rgba, frame.rgba);
}

TEST(ScreenCapture, ReadsTheCurrentWorldAtTheScreensSize) {
    World world;
    GameObject& canvas = GameObject::Create("Canvas", nullptr, true);
    canvas.AddComponent<UI::Canvas>();
    canvas.AddComponent<UI::CanvasScaler>().referenceResolution = {320, 180};
    GameObject& red = GameObject::Create("Red", &canvas, true);
    red.rectTransform()->SetAnchorMin({0, 0});
    red.rectTransform()->SetAnchorMax({0.5f, 1});  // left half of the screen
    red.rectTransform()->SetSizeDelta({0, 0});
    red.AddComponent<UI::Image>().color = {1, 0, 0, 1};

    Screen::SetResolution(320, 180);
    PixelImage first = ScreenCapture::ReadPixels();
    EXPECT_EQ(first.width, 320);
    EXPECT_EQ(first.height, 180);
    EXPECT_EQ(first.At(10, 90), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(first.At(300, 90), UIRenderer::ClearColor);

    Screen::SetResolution(640, 360);  // the shared renderer follows the screen
    PixelImage second = ScreenCapture::ReadPixels();
    EXPECT_EQ(second.width, 640);
    EXPECT_EQ(second.height, 360);
    // Half of 640 is 320: column 319 is the last red one and 320 the first clear one.
    EXPECT_EQ(second.At(319, 10), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(second.At(320, 10), UIRenderer::ClearColor);
    // The checks above are EXPECTs, so a failing one still reaches this clean-up.
    ScreenCapture::Release();
    Screen::SetResolution(1280, 720);
}

}  // namespace
