// Taps replayed with --native go through the boot scene's event system to a button in a scene document,
// whose Lua listener runs: on the button, not beside it, and once per tap.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "integration/TestScene.h"
#include "support/TempDir.h"

namespace {

TEST(ButtonTap, TapsReachTheButtonsLuaListener) {
    TestSupport::TempDir dir("buttontap");
    // A canvas over everything holding one 200x100 button at the screen's centre.
    nlohmann::json button = {{"name", "OkButton"},
                             {"rect", true},
                             {"transform", {{"sizeDelta", {200, 100}}}},
                             {"components", {{{"type", "Image"}}, {{"type", "Button"}}}}};
    auto r = TestSupport::RunBootSceneWith(dir.path, {TestSupport::OverlayCanvas("TapCanvas", 500, {button})},
                                           "buttontap",
                                           "0.2 @pointer tap 640 360\n"   // the centre: on the button
                                           "0.3 @pointer tap 10 10\n"     // off it
                                           "0.4 @pointer tap 739 409\n"   // its top right pixel
                                           "0.5 @pointer tap 740 360\n",  // just past its right edge
                                           200);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("listening to OkButton (true)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("clicked 1 at frame"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("clicked 2 at frame"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("clicks 2"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("must not be called"), std::string::npos) << r.output;
}

}  // namespace
