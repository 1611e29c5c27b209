// Taps replayed with --native reach a compound button of the scene through the event system, and its Lua
// callbacks; a click callback a script cleared logs its "empty delegate" line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/FileRead.h"
#include "integration/Subprocess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// An interface object with an image (the raycast target) and a button, centred `x` pixels right of the
// canvas centre.
json ButtonObject(const char* name, float x) {
    return {{"name", name},
            {"rect", true},
            {"transform", {{"anchoredPosition", {x, 0}}, {"sizeDelta", {100, 100}}}},
            {"components", {{{"type", "Image"}}, {{"type", "Button"}}}}};
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(ComplexButtonRun, TapsReachTheCallbacksAndAClearedOneLogsEmptyDelegate) {
    TestSupport::TempDir dir("complexbutton");
    json scene = json::parse(*Engine::ReadWholeFile(TestSupport::SourcePath("demo/scenes/boot.json")));
    json compound = {
        {"name", "Compound"},
        {"rect", true},
        {"components",
         {{{"type", "ComplexButton"},
           {"fields",
            {{"normalBtn", "TestCanvas/Compound/Normal"}, {"foreBtn", "TestCanvas/Compound/Fore"}}}}}},
        {"children", {ButtonObject("Normal", -200), ButtonObject("Fore", 200)}}};
    scene["objects"].push_back(
        {{"name", "TestCanvas"},
         {"rect", true},
         {"components",
          {{{"type", "Canvas"}, {"fields", {{"sortingOrder", 200}}}},
           {{"type", "CanvasScaler"}, {"fields", {{"referenceResolution", {1280, 720}}}}},
           {{"type", "GraphicRaycaster"}}}},
         {"children", {compound}}});
    std::ofstream(dir.path / "scene.json") << scene.dump();
    // Screen pixels from the bottom left: Normal is centred at (440, 360), Fore at (840, 360).
    std::ofstream(dir.path / "events.txt") << "0.3 @pointer tap 440 360\n"
                                              "0.5 @pointer tap 840 360\n"
                                              "0.7 @pointer tap 845 350\n"
                                              "0.9 @pointer tap 430 370\n"
                                              "1.1 @pointer tap 100 100\n";
    auto r = TestSupport::RunVantra(
        {"run", "--editor", "--scripts", TestSupport::SourcePath("tests/integration/scripts/complexbutton"),
         "--scene", (dir.path / "scene.json").string(), "--native", (dir.path / "events.txt").string(),
         "--data", (dir.path / "data").string(), "--content-url", "http://127.0.0.1:9/", "--fps", "0",
         "--frames", "400"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("callbacks registered"), std::string::npos) << r.output;
    EXPECT_EQ(Count(r.output, "normal clicked"), 2u) << r.output;
    EXPECT_EQ(Count(r.output, "onForeBtnClick is empty delegate"), 2u) << r.output;
    EXPECT_EQ(Count(r.output, "is empty delegate"), 2u) << r.output;
}
