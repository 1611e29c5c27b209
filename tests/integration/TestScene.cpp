// The boot scene with test objects, and the editor run of it with replayed events.
#include "integration/TestScene.h"

#include <fstream>

#include "engine/FileRead.h"

namespace TestSupport {

// Builds scene documents as JSON and runs the executable on them. RunBootSceneWith loads the boot
// scene through BootScene, appends the caller's objects, such as those made by OverlayCanvas,
// writes the scene and event files and passes their paths to RunVantra. An unreadable boot file
// becomes empty text, on which the parse throws.
nlohmann::json BootScene() {
    return nlohmann::json::parse(Engine::ReadWholeFile(SourcePath("demo/scenes/boot.json")).value_or(""));
}

nlohmann::json OverlayCanvas(const std::string& name, int sortingOrder, nlohmann::json children) {
    // A braced list whose items are all pairs starting with a string becomes a JSON object;
    // others, like {1280, 720}, become arrays.
    return {{"name", name},
            {"rect", true},
            {"components",
             {{{"type", "Canvas"}, {"fields", {{"sortingOrder", sortingOrder}}}},
              {{"type", "CanvasScaler"}, {"fields", {{"referenceResolution", {1280, 720}}}}},
              {{"type", "GraphicRaycaster"}}}},
            {"children", std::move(children)}};
}

ProcessResult RunBootSceneWith(const std::filesystem::path& dir, const std::vector<nlohmann::json>& objects,
                               const std::string& scripts, const std::string& events, int frames) {
    nlohmann::json scene = BootScene();
    for (const nlohmann::json& object : objects) scene["objects"].push_back(object);
    const std::filesystem::path sceneFile = dir / "scene.json", eventsFile = dir / "events.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // run starts.
    std::ofstream(sceneFile) << scene.dump(2);
    std::ofstream(eventsFile) << events;
    return RunVantra({"run", "--editor", "--scripts", SourcePath("tests/integration/scripts/" + scripts),
                      "--scene", sceneFile.string(), "--native", eventsFile.string(), "--data",
                      (dir / "data").string(), "--content-url", "http://127.0.0.1:9/", "--fps", "0",
                      "--frames", std::to_string(frames)});
}

}  // namespace TestSupport
