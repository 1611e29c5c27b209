// `vantra run --screenshot`: the boot scene's last frame as a PNG of the asked screen size; --screen,
// --window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/FileRead.h"
#include "engine/render/PixelImage.h"
#include "integration/Subprocess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Engine::Render::Color32;
using Engine::Render::PixelImage;
using TestSupport::RunVantra;

namespace {

class ScreenshotTest : public TestSupport::TempDirTest {
protected:
    TestSupport::ProcessResult Run(std::vector<std::string> extra) {
        // Nothing listens on the discard port: discovery and the hot update fail at once, and the screen
        // stays up with its retry panel.
        std::vector<std::string> args = {"run",
                                         "--data",
                                         (dir / "p").string(),
                                         "--streaming",
                                         (dir / "s").string(),
                                         "--content-url",
                                         "http://127.0.0.1:9/",
                                         "--frames",
                                         "120",
                                         "--fps",
                                         "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunVantra(args);
    }
    std::vector<uint8_t> Read(const fs::path& file) {
        std::string bytes = Engine::ReadWholeFile(file.string()).value_or("");
        return {bytes.begin(), bytes.end()};
    }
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
    // The hot-update screen at half its 1280x720 reference size, without art: its backdrop colour dimmed
    // by the retry panel (black at 60 %), and the panel's blue button around (320, 215).
    Color32 backdrop = frame->At(5, 5);
    EXPECT_NEAR(backdrop.r, 20 * 0.4, 2);
    EXPECT_NEAR(backdrop.g, 23 * 0.4, 2);
    EXPECT_NEAR(backdrop.b, 31 * 0.4, 2);
    EXPECT_EQ(frame->At(275, 215), (Color32{46, 161, 240, 255}));
    int bright = 0;  // the button's label
    for (int y = 205; y < 225; ++y)
        for (int x = 305; x < 335; ++x) bright += frame->At(x, y).r > 200;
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
