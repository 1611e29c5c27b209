// Scenes for runs of `vantra`: the demo's boot scene with test objects added, and an editor run of one with
// device events replayed (the pointer taps and drags of the interface tests).
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "integration/Subprocess.h"

namespace TestSupport {

// The demo's boot scene document (demo/scenes/boot.json).
nlohmann::json BootScene();

// A canvas drawn over the boot scene's own at `sortingOrder`, scaled from a 1280x720 reference and hit by
// the pointer through its GraphicRaycaster, holding `children`.
nlohmann::json OverlayCanvas(const std::string& name, int sortingOrder, nlohmann::json children);

// An editor run of the boot scene with `objects` added at its root, the scripts of
// tests/integration/scripts/<scripts>, the `--native` lines `events` replayed, `frames` frames unthrottled;
// the scene, the events and the data folder are kept in `dir`, and no content server answers.
ProcessResult RunBootSceneWith(const std::filesystem::path& dir, const std::vector<nlohmann::json>& objects,
                               const std::string& scripts, const std::string& events, int frames);

}  // namespace TestSupport
