// Taps replayed with --native go through the boot scene's event system to a button in a scene document,
// whose Lua listener runs: on the button, not beside it, and once per tap.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "integration/Subprocess.h"
#include "support/TempDir.h"

namespace {

// The boot scene with a canvas over everything holding one 200x100 button at the screen's centre.
std::string SceneWithButton() {
    std::ifstream in(TestSupport::SourcePath("demo/scenes/boot.json"));
    nlohmann::json scene = nlohmann::json::parse(in);
    scene["objects"].push_back(nlohmann::json::parse(R"({
        "name": "TapCanvas", "rect": true,
        "components": [{"type": "Canvas", "fields": {"sortingOrder": 500}},
                       {"type": "CanvasScaler", "fields": {"referenceResolution": [1280, 720]}},
                       {"type": "GraphicRaycaster"}],
        "children": [{"name": "OkButton", "rect": true, "transform": {"sizeDelta": [200, 100]},
                      "components": [{"type": "Image"}, {"type": "Button"}]}]})"));
    return scene.dump(2);
}

TEST(ButtonTap, TapsReachTheButtonsLuaListener) {
    TestSupport::TempDir dir("buttontap");
    std::string scene = dir.Write("scene.json", SceneWithButton());
    std::string events = dir.Write("events.txt",
                                   "0.2 @pointer tap 640 360\n"    // the centre: on the button
                                   "0.3 @pointer tap 10 10\n"      // off it
                                   "0.4 @pointer tap 739 409\n"    // its top right pixel
                                   "0.5 @pointer tap 740 360\n");  // just past its right edge
    auto r = TestSupport::RunVantra(
        {"run", "--editor", "--scripts", TestSupport::SourcePath("tests/integration/scripts/buttontap"),
         "--scene", scene, "--native", events, "--data", (dir.path / "data").string(), "--content-url",
         "http://127.0.0.1:9/", "--fps", "0", "--frames", "200"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("listening to OkButton (true)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("clicked 1 at frame"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("clicked 2 at frame"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("clicks 2"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("must not be called"), std::string::npos) << r.output;
}

}  // namespace
