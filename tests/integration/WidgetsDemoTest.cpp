// The widgets demo screen (demo/scenes/widgets.json) run headless with --screenshot: buttons with their
// outlines, the toggles' check marks, the slider filled to 75 %, the scroll view's list clipped to its
// viewport, texts and the HUD, where the scene puts them.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/FileRead.h"
#include "engine/render/PixelImage.h"
#include "integration/Subprocess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Engine::Render::Color32;
using TestSupport::RunVantra;

namespace {

class WidgetsDemoTest : public TestSupport::TempDirTest {};

bool Near(Color32 c, int r, int g, int b, int tolerance = 3) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

TEST_F(WidgetsDemoTest, TheScreenshotShowsTheWidgetsWhereTheSceneSaysTheyAre) {
    fs::path shot = dir / "widgets.png";
    auto r = RunVantra({"run", "--data", (dir / "p").string(), "--scene",
                        std::string(VANTRA_SOURCE_DIR) + "/demo/scenes/widgets.json", "--frames", "5",
                        "--fps", "0", "--screenshot", shot.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string bytes = Engine::ReadWholeFile(shot.string()).value_or("");
    std::string error;
    auto frame = Engine::Render::DecodeImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), &error);
    ASSERT_TRUE(frame) << error;
    ASSERT_EQ(frame->width, 1280);
    ASSERT_EQ(frame->height, 720);
    const Color32 backdrop = frame->At(5, 5);
    EXPECT_TRUE(Near(backdrop, 18, 20, 26)) << int(backdrop.r);
    // The first button (x 145..295, rows 115..165) in its blue, its outline white over the backdrop.
    EXPECT_TRUE(Near(frame->At(160, 150), 46, 115, 204));
    EXPECT_GT(frame->At(144, 140).r, 100);
    // Toggles: the first is on (its green check), the second off (its grey box only).
    EXPECT_TRUE(Near(frame->At(165, 230), 77, 230, 102));
    EXPECT_TRUE(Near(frame->At(335, 230), 77, 77, 89));
    // The slider (x 190..590) is filled to 75 %: the fill up to x 490, the handle just there, then the bar.
    EXPECT_TRUE(Near(frame->At(200, 310), 242, 153, 38));
    EXPECT_TRUE(Near(frame->At(470, 310), 242, 153, 38));
    EXPECT_TRUE(Near(frame->At(520, 310), 64, 66, 77));
    // The list's rows stop at the bottom of its viewport (y 590): below it the backdrop shows.
    EXPECT_FALSE(Near(frame->At(900, 585), 18, 20, 26));
    EXPECT_TRUE(Near(frame->At(900, 595), 18, 20, 26));
    // The half transparent group's red, the HUD's gold coin.
    EXPECT_TRUE(Near(frame->At(200, 560), 124, 36, 51, 4));
    EXPECT_TRUE(Near(frame->At(90, 640), 255, 217, 51));
}

}  // namespace
