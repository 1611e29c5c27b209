// The new-player guide demo (demo/scenes/guide.json with the scripts in demo/guide) run headless: the first
// step lights the Play button with the hand on it and dims the rest; a replayed tap on Play moves the
// guide on to the Shop, and a tap on the Bag meanwhile is caught by the mask.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/FileRead.h"
#include "engine/render/PixelImage.h"
#include "integration/Subprocess.h"
#include "support/TempDir.h"

using Engine::Render::Color32;

namespace {

class GuideDemoTest : public TestSupport::TempDirTest {
protected:
    struct Run {
        TestSupport::ProcessResult result;
        std::optional<Engine::Render::PixelImage> frame;
    };
    Run RunDemo(const std::string& events, int frames) {
        const std::string shot = (dir / "guide.png").string();
        std::vector<std::string> args = {"run",           "--editor",
                                         "--scripts",     TestSupport::SourcePath("demo/guide"),
                                         "--scene",       TestSupport::SourcePath("demo/scenes/guide.json"),
                                         "--data",        (dir / "p").string(),
                                         "--streaming",   (dir / "s").string(),
                                         "--content-url", "http://127.0.0.1:9/",
                                         "--fps",         "0",
                                         "--frames",      std::to_string(frames),
                                         "--screenshot",  shot};
        if (!events.empty()) {
            args.push_back("--native");
            args.push_back((dir / "events.txt").string());
            std::ofstream(dir / "events.txt") << events;
        }
        Run run{TestSupport::RunVantra(args), std::nullopt};
        std::string bytes = Engine::ReadWholeFile(shot).value_or("");
        std::string error;
        run.frame = Engine::Render::DecodeImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), &error);
        return run;
    }
};

bool Near(Color32 c, int r, int g, int b, int tolerance = 4) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

// Pixels from the top left: Play spans x 130..350, Shop 530..750, both rows 265..375; the shades let 30 %
// of what they cover through.
const int kPlay[] = {46, 115, 204}, kShop[] = {51, 179, 89};

}  // namespace

TEST_F(GuideDemoTest, TheFirstStepLightsPlayWithTheHandOnItAndDimsTheRest) {
    Run run = RunDemo("", 20);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
    EXPECT_NE(run.result.output.find("guide: step 1"), std::string::npos) << run.result.output;
    ASSERT_TRUE(run.frame);
    ASSERT_EQ(run.frame->width, 1280);
    EXPECT_TRUE(Near(run.frame->At(150, 280), kPlay[0], kPlay[1], kPlay[2]));
    EXPECT_TRUE(Near(run.frame->At(545, 280), kShop[0] * 3 / 10, kShop[1] * 3 / 10, kShop[2] * 3 / 10));
    EXPECT_TRUE(Near(run.frame->At(280, 360), 255, 217, 51));  // the hand, below right of Play's centre
}

TEST_F(GuideDemoTest, ATapOnPlayMovesTheGuideToTheShopAndATapElsewhereIsCaught) {
    // Screen points from the bottom left: Play's centre, then the Bag's, outside the hole.
    Run run = RunDemo("0.5 @pointer tap 240 400\n0.6 @pointer tap 1040 400\n", 60);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
    const std::string& out = run.result.output;
    EXPECT_NE(out.find("guide: Canvas/PlayButton clicked"), std::string::npos) << out;
    EXPECT_NE(out.find("guide: step 2"), std::string::npos) << out;
    EXPECT_EQ(out.find("BagButton clicked"), std::string::npos) << out;
    ASSERT_TRUE(run.frame);
    EXPECT_TRUE(Near(run.frame->At(545, 280), kShop[0], kShop[1], kShop[2]));
    EXPECT_TRUE(Near(run.frame->At(150, 280), kPlay[0] * 3 / 10, kPlay[1] * 3 / 10, kPlay[2] * 3 / 10));
    EXPECT_TRUE(Near(run.frame->At(680, 360), 255, 217, 51));  // the hand, now on the Shop
}
