// Taps replayed with --native reach a compound button of the scene through the event system, and its Lua
// callbacks; a click callback a script cleared logs its "empty delegate" line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "integration/TestScene.h"
#include "support/TempDir.h"

using nlohmann::json;
using TestSupport::Count;

namespace {

// An interface object with an image (the raycast target) and a button, centred `x` pixels right of the
// canvas centre.
json ButtonObject(const char* name, float x) {
    return {{"name", name},
            {"rect", true},
            {"transform", {{"anchoredPosition", {x, 0}}, {"sizeDelta", {100, 100}}}},
            {"components", {{{"type", "Image"}}, {{"type", "Button"}}}}};
}

}  // namespace

TEST(ComplexButtonRun, TapsReachTheCallbacksAndAClearedOneLogsEmptyDelegate) {
    TestSupport::TempDir dir("complexbutton");
    json compound = {
        {"name", "Compound"},
        {"rect", true},
        {"components",
         {{{"type", "ComplexButton"},
           {"fields",
            {{"normalBtn", "TestCanvas/Compound/Normal"}, {"foreBtn", "TestCanvas/Compound/Fore"}}}}}},
        {"children", {ButtonObject("Normal", -200), ButtonObject("Fore", 200)}}};
    // Screen pixels from the bottom left: Normal is centred at (440, 360), Fore at (840, 360).
    auto r = TestSupport::RunBootSceneWith(
        dir.path, {TestSupport::OverlayCanvas("TestCanvas", 200, {compound})}, "complexbutton",
        "0.3 @pointer tap 440 360\n"
        "0.5 @pointer tap 840 360\n"
        "0.7 @pointer tap 845 350\n"
        "0.9 @pointer tap 430 370\n"
        "1.1 @pointer tap 100 100\n",
        400);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("callbacks registered"), std::string::npos) << r.output;
    EXPECT_EQ(Count(r.output, "normal clicked"), 2u) << r.output;
    EXPECT_EQ(Count(r.output, "onForeBtnClick is empty delegate"), 2u) << r.output;
    EXPECT_EQ(Count(r.output, "is empty delegate"), 2u) << r.output;
}
