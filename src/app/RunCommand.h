// `vantra run`: creates the boot scene and runs the shell as a device would.
#pragma once

#include <cstdint>
#include <string>

namespace App {

struct RunOptions {
    std::string dataDir;       // P
    std::string streamingDir;  // S
    std::string settingsFile;
    std::string contentUrl;  // overrides the settings' content server base URL
    std::string sceneFile;
    std::string nativeFile;     // timed device events to replay
    std::string sdkFile;        // how the emulated device's SDKs answer
    std::string sdkRecordFile;  // one line per native call the emulated device takes
    std::string platform = "Android";
    std::string scriptsDir;  // editor mode: plain Lua files instead of bundles
    bool editor = false;
    int64_t frames = 0;
    double seconds = 0;
    double fps = 60;
    bool window = false;              // show each frame in a window
    std::string screenshotFile;       // PNG of the last frame, written when the run ends
    std::string screen = "1280x720";  // screen size, WxH
};

// Runs the shell; returns the process exit code (2 for unusable settings, scene, events or SDK files).
int RunShell(const RunOptions& options);

}  // namespace App
