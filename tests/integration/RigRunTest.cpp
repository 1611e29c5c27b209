// A rig in a real run: the tap circle's document and ring picture packed in a resource bundle are found by
// asset name through the resource kit, a script plays and hears it, and the frame shows the ring.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/FileRead.h"
#include "engine/render/PixelImage.h"
#include "integration/Subprocess.h"
#include "integration/TestScene.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using TestSupport::RunVantra;
using TestSupport::SourcePath;

namespace {

class RigRun : public TestSupport::TempDirTest {};

TEST_F(RigRun, PackedRigIsFoundPlayedAndDrawn) {
    fs::create_directories(dir / "src/assets/ui");
    fs::create_directories(dir / "src/scripts");
    for (const char* file : {"circle.rig.json", "ring.png"})
        fs::copy_file(SourcePath(std::string("demo/assets/ui/") + file), dir / "src/assets/ui" / file);
    fs::copy_file(SourcePath("tests/integration/scripts/rig/Init.lua"), dir / "src/scripts/Init.lua");
    auto pack = RunVantra({"pack", (dir / "src").string(), (dir / "S").string(), "--settings",
                           SourcePath("config/default.ini")});
    ASSERT_EQ(pack.exitCode, 0) << pack.output;

    // A black canvas over everything with the 90x90 circle at the screen's centre.
    nlohmann::json black = {{"name", "Black"},
                            {"rect", true},
                            {"transform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}}},
                            {"components", {{{"type", "Image"}, {"fields", {{"color", {0, 0, 0, 1}}}}}}}};
    nlohmann::json circle = {
        {"name", "Circle"},
        {"rect", true},
        {"transform", {{"sizeDelta", {90, 90}}}},
        {"components",
         {{{"type", "RigGraphic"}, {"fields", {{"rigData", "circle.rig.json"}, {"raycastTarget", false}}}}}}};
    nlohmann::json scene = TestSupport::BootScene();
    scene["objects"].push_back(TestSupport::OverlayCanvas("RigCanvas", 600, {black, circle}));
    std::ofstream(dir / "scene.json") << scene.dump(2);

    const std::string shot = (dir / "rig.png").string();
    auto run = RunVantra({"run",           "--editor",
                          "--scripts",     (dir / "src/scripts").string(),
                          "--scene",       (dir / "scene.json").string(),
                          "--streaming",   (dir / "S").string(),
                          "--data",        (dir / "P").string(),
                          "--content-url", "http://127.0.0.1:9/",
                          "--fps",         "30",
                          "--seconds",     "20",
                          "--screen",      "1280x720",
                          "--screenshot",  shot});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("rig: data circle.rig.json"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("rig: playing animation"), std::string::npos) << run.output;
    EXPECT_EQ(TestSupport::Count(run.output, "rig: complete animation on track 0"), 1u) << run.output;
    EXPECT_NE(run.output.find("rig: frozen at 0.00"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("RigGraphic"), std::string::npos) << run.output;  // no error names it

    // Frozen at its start: the ring at 0.4 of 90 pixels (its band 13.5 to 17.2 pixels from the centre) at
    // 0.9 alpha over black, and black inside it.
    std::string bytes = Engine::ReadWholeFile(shot).value_or("");
    std::string error;
    auto frame = Engine::Render::DecodeImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), &error);
    ASSERT_TRUE(frame) << error;
    ASSERT_EQ(frame->width, 1280);
    int lit = 0;
    for (int angle = 0; angle < 360; angle += 30) {
        const double a = angle * 3.14159265358979 / 180;
        auto c = frame->At(640 + static_cast<int>(std::lround(15.4 * std::cos(a))),
                           360 - static_cast<int>(std::lround(15.4 * std::sin(a))));
        lit += c.r > 180 && c.g > 180 && c.b > 180;
    }
    EXPECT_GE(lit, 10);
    auto centre = frame->At(640, 360);
    EXPECT_LT(centre.r + centre.g + centre.b, 30);
    auto outside = frame->At(640 + 30, 360);
    EXPECT_LT(outside.r + outside.g + outside.b, 30);
}

}  // namespace
