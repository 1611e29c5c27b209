// `vantra run --screenshot`: the boot scene's last frame as a PNG of the asked screen size; --screen,
// --window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/FileRead.h"
#include "engine/render/PixelImage.h"
#include "engine/render/UIRenderer.h"
#include "integration/Subprocess.h"

namespace fs = std::filesystem;
using Engine::Render::Color32;
using Engine::Render::PixelImage;
using Engine::Render::UIRenderer;
using TestSupport::RunVantra;

namespace {

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantra-shot-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    TestSupport::ProcessResult Run(std::vector<std::string> extra) {
        // Nothing listens on the discard port: discovery fails at once and the screen stays up.
        std::vector<std::string> args = {"run",
                                         "--data",
                                         (dir / "p").string(),
                                         "--streaming",
                                         (dir / "s").string(),
                                         "--content-url",
                                         "http://127.0.0.1:9/",
                                         "--frames",
                                         "20",
                                         "--fps",
                                         "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunVantra(args);
    }
    std::vector<uint8_t> Read(const fs::path& file) {
        std::string bytes = Engine::ReadWholeFile(file.string()).value_or("");
        return {bytes.begin(), bytes.end()};
    }
    fs::path dir;
};

TEST_F(ScreenshotTest, WritesThePngOfTheLastFrameAtTheScreenSize) {
    fs::path shot = dir / "shot.png";
    auto r = Run({"--screenshot", shot.string(), "--screen", "640x360"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string error;
    auto frame = Engine::Render::DecodeImage(Read(shot), &error);
    ASSERT_TRUE(frame) << error;
    EXPECT_EQ(frame->width, 640);
    EXPECT_EQ(frame->height, 360);
    // The hot-update screen at half its 1280x720 reference size: the background fills the screen, the
    // progress bar spans x 95..545 at y 304..316, the percentage sits at x 540..600, y 300..320.
    EXPECT_EQ(frame->At(5, 5), (Color32{20, 23, 31, 255}));
    Color32 bar = frame->At(320, 310);
    EXPECT_TRUE(bar == UIRenderer::BarFill || bar == UIRenderer::BarBackground);
    int bright = 0;
    for (int y = 300; y < 320; ++y)
        for (int x = 540; x < 600; ++x) bright += frame->At(x, y).r > 200;
    EXPECT_GT(bright, 10);
}

TEST_F(ScreenshotTest, AWindowedRunShowsTheSameFrame) {
    fs::path headless = dir / "headless.png", windowed = dir / "windowed.png";
    ASSERT_EQ(Run({"--screenshot", headless.string()}).exitCode, 0);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);  // a window with no display to show it on
    auto r = Run({"--window", "--screenshot", windowed.string()});
    ::unsetenv("SDL_VIDEODRIVER");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto a = Read(headless), b = Read(windowed);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

TEST_F(ScreenshotTest, ABadScreenSizeIsAOneLineErrorWithExitCodeTwo) {
    for (const char* size : {"1280", "x720", "12x", "0x720", "1280x-1", "axb", "1280x720x3"}) {
        auto r = Run({"--screen", size});
        EXPECT_EQ(r.exitCode, 2) << size << ": " << r.output;
        EXPECT_NE(r.output.find("--screen"), std::string::npos) << r.output;
    }
}

TEST_F(ScreenshotTest, AnUnwritableScreenshotFailsTheRun) {
    std::ofstream(dir / "file") << "x";
    auto r = Run({"--screenshot", (dir / "file" / "shot.png").string()});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write the screenshot"), std::string::npos) << r.output;
}

}  // namespace
