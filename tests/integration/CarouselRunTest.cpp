// A drag replayed with --native turns the scene's carousel through the event system; released, it settles
// with an item in front and its Lua listener hears which.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "integration/TestScene.h"
#include "support/TempDir.h"

using nlohmann::json;
using TestSupport::Count;

namespace {

json Item(const std::string& name) {
    return {{"name", name},
            {"rect", true},
            {"transform", {{"sizeDelta", {120, 120}}}},
            {"components", {{{"type", "Image"}}}}};
}

}  // namespace

TEST(CarouselRun, ADragTurnsTheCarouselUntilItSettlesAndTheListenerHearsTheFrontItem) {
    TestSupport::TempDir dir("carousel");
    json wheel = {
        {"name", "Wheel"},
        {"rect", true},
        {"transform", {{"sizeDelta", {800, 700}}}},
        {"components",
         {{{"type", "CircleList"}, {"fields", {{"RadiusX", 250}, {"RadiusY", 250}, {"IsAutoMove", false}}}}}},
        {"children", {Item("a"), Item("b"), Item("c"), Item("d")}}};
    // Item a stands in front at (640, 110) on the screen; along the bottom of the ellipse a pull to the left
    // turns the carousel forward, about 0.6 radians per 40 pixels: past half a turn, so c comes to the front.
    auto r = TestSupport::RunBootSceneWith(dir.path, {TestSupport::OverlayCanvas("TestCanvas", 200, {wheel})},
                                           "carousel",
                                           "0.3 @pointer down 640 110\n"
                                           "0.35 @pointer move 600 110\n"
                                           "0.4 @pointer move 560 110\n"
                                           "0.45 @pointer move 520 112\n"
                                           "0.5 @pointer move 480 115\n"
                                           "0.55 @pointer move 440 120\n"
                                           "0.6 @pointer up 440 120\n",
                                           400);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("carousel of 4"), std::string::npos) << r.output;
    EXPECT_EQ(Count(r.output, "drag began"), 1u) << r.output;
    EXPECT_EQ(Count(r.output, "placed "), 1u) << r.output;
    EXPECT_NE(r.output.find("placed 2 at 3.142"), std::string::npos) << r.output;
}
