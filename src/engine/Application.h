// Facts and services of the running application: folders, platform, editor flag, background running, quit.
#pragma once

#include <optional>
#include <string>

namespace Engine {

enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WindowsPlayer,
    OSXPlayer,
    LinuxPlayer,
    WebGLPlayer,
    WindowsEditor
};

class Application {
public:
    static const std::string& persistentDataPath();   // P
    static const std::string& streamingAssetsPath();  // S
    static const std::string& dataPath();
    static RuntimePlatform platform();
    static bool isEditor();
    static bool runInBackground();
    static void SetRunInBackground(bool on);

    // Asks the host to end the process after this frame with the given exit code; the first request counts.
    // A code that is not a whole number from 0 to 255 is logged as a warning and becomes 1.
    static void Quit(double code = 0);
    static std::optional<int> QuitRequested();

    // Set by the host before the first scene is created.
    static void Configure(std::string persistent, std::string streaming, std::string data,
                          RuntimePlatform platform, bool editor);
    static void ResetQuit();
};

// Platform names as the command line and scripts spell them ("Android", "iOS", "Windows", ...).
std::optional<RuntimePlatform> ParsePlatform(const std::string& name);

class Screen {
public:
    static constexpr int NeverSleep = -1;
    static int sleepTimeout();
    static void SetSleepTimeout(int value);
    static int width();
    static int height();
    static void SetResolution(int width, int height);
};

}  // namespace Engine
