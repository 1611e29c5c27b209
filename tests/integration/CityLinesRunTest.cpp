// The city demo scene run headless: its script's solid outline and dashed centre line, drawn through
// "City/Cameras/LineCamera", are in the screenshot.
#include <gtest/gtest.h>

#include "engine/FileRead.h"
#include "engine/render/PixelImage.h"
#include "integration/Subprocess.h"
#include "support/TempDir.h"

TEST(CityLinesRun, TheDemoCitySceneDrawsASolidAndADashedLine) {
    TestSupport::TempDir dir("city-lines");
    const std::string shot = (dir.path / "city.png").string();
    auto r =
        TestSupport::RunVantra({"run", "--editor", "--scripts", TestSupport::SourcePath("demo/city"),
                                "--scene", TestSupport::SourcePath("demo/scenes/city.json"), "--data",
                                (dir.path / "data").string(), "--content-url", "http://127.0.0.1:9/", "--fps",
                                "0", "--frames", "30", "--screen", "1280x720", "--screenshot", shot});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("city: a solid outline and a dashed centre line"), std::string::npos) << r.output;
    auto bytes = Engine::ReadWholeFile(shot);
    ASSERT_TRUE(bytes) << r.output;
    std::string error;
    auto frame = Engine::Render::DecodeImage(std::vector<uint8_t>(bytes->begin(), bytes->end()), &error);
    ASSERT_TRUE(frame) << error;
    // 72 pixels a world unit, the origin at (640, 360): the outline's bottom side (y = -2) is the row
    // 504 from the top, from pixel 136 to 1144; the centre line is row 360.
    auto white = [&](int x, int y) {
        const Engine::Render::Color32 c = frame->At(x, y);
        return c.r == 255 && c.g == 255 && c.b == 255;
    };
    auto whiteNear = [&](int x, int y) { return white(x, y) || white(x, y - 1) || white(x, y + 1); };
    int solid = 0;
    for (int x = 150; x < 1130; ++x) solid += whiteNear(x, 504);
    EXPECT_EQ(solid, 1130 - 150) << "the outline is whole";
    int lit = 0, runs = 0;
    for (int x = 150; x < 1130; ++x) {
        const bool on = whiteNear(x, 360);
        lit += on;
        runs += on && !whiteNear(x - 1, 360);
    }
    // Dashes and gaps of half a unit (36 pixels): about half lit, in a dozen and more dashes.
    EXPECT_GT(lit, 980 * 4 / 10);
    EXPECT_LT(lit, 980 * 6 / 10);
    EXPECT_GE(runs, 12);
    EXPECT_FALSE(whiteNear(640, 200));
}
