// Taps replayed with --native on a camera canvas under the guidance mask: inside the hole they reach the
// start button's Lua listener, outside it they are caught and counted (the other button hears nothing),
// a tap inside starts the count again, and the skip opens the mask to the other button.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "integration/TestScene.h"
#include "support/TempDir.h"

using nlohmann::json;

namespace {

json Button(const std::string& name, std::vector<float> at) {
    return {{"name", name},
            {"rect", true},
            {"transform", {{"anchoredPosition", at}, {"sizeDelta", {200, 100}}}},
            {"components", {{{"type", "Image"}}, {{"type", "Button"}}}}};
}

json Pointer(const std::string& name, std::vector<float> size) {
    return {{"name", name},
            {"rect", true},
            {"transform", {{"sizeDelta", size}}},
            {"components", {{{"type", "Image"}, {"fields", {{"raycastTarget", false}}}}}}};
}

// An interface camera tagged "UICamera" 10 in front of a camera canvas named "Canvas" (1280 x 720
// reference, on a 1280 x 720 screen): the start button centred at screen (440, 260), the other button at
// (940, 560), and over both the full-screen mask with its hand and circle.
std::vector<json> GuideObjects() {
    json camera = {{"name", "UICamera"},
                   {"tag", "UICamera"},
                   {"transform", {{"localPosition", {0, 0, -10}}}},
                   {"components",
                    {{{"type", "Camera"}, {"fields", {{"orthographic", true}, {"orthographicSize", 5}}}}}}};
    json mask = {{"name", "Mask"},
                 {"rect", true},
                 {"transform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
                 {"components",
                  {{{"type", "Image"}, {"fields", {{"color", {0, 0, 0, 0.5}}}}},
                   {{"type", "UserGuidance"},
                    {"fields", {{"handTrans", "Canvas/Mask/Hand"}, {"circleTrans", "Canvas/Mask/Circle"}}}}}},
                 {"children", {Pointer("Hand", {40, 40}), Pointer("Circle", {80, 80})}}};
    json canvas = {
        {"name", "Canvas"},
        {"rect", true},
        {"components",
         {{{"type", "Canvas"},
           {"fields",
            {{"renderMode", "ScreenSpaceCamera"}, {"worldCamera", "UICamera"}, {"planeDistance", 5}}}},
          {{"type", "CanvasScaler"}, {"fields", {{"referenceResolution", {1280, 720}}}}},
          {{"type", "GraphicRaycaster"}}}},
        {"children", {Button("StartButton", {-200, -100}), Button("OtherButton", {300, 200}), mask}}};
    return {camera, canvas};
}

std::vector<std::string> Reports(const std::string& output) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        for (const char* kind : {"start clicked", "other clicked", "skipped"})
            if (line.rfind(kind, 0) == 0) lines.push_back(kind);
        start = end + 1;
    }
    return lines;
}

}  // namespace

TEST(GuideMaskRun, TapsReachTheButtonInTheHoleAndAreCaughtOutsideUntilTheSkipOpensTheMask) {
    TestSupport::TempDir dir("guide");
    // The hole is the start button: x 340..540, y 210..310. The skip count is 3.
    auto r = TestSupport::RunBootSceneWith(dir.path, GuideObjects(), "guide",
                                           "0.2 @pointer tap 440 260\n"  // inside: the start button
                                           "0.3 @pointer tap 940 560\n"  // the other button, caught (1)
                                           "0.4 @pointer tap 539 309\n"  // the hole's top right pixel
                                           "0.5 @pointer tap 940 560\n"  // caught (1)
                                           "0.6 @pointer tap 540 260\n"  // just right of the hole: caught (2)
                                           "0.7 @pointer tap 10 10\n"    // caught (3): the skip
                                           "0.8 @pointer tap 940 560\n"  // open: the other button
                                           "0.9 @pointer tap 440 260\n",  // the start button still
                                           200);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("hand shown true"), std::string::npos) << r.output;
    EXPECT_EQ(Reports(r.output), (std::vector<std::string>{"start clicked", "start clicked", "skipped",
                                                           "other clicked", "start clicked"}))
        << r.output;
    EXPECT_EQ(r.output.find("UserGuidance: the scene has no"), std::string::npos) << r.output;
}
