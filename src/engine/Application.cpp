// Application facts held for the host.
#include "engine/Application.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "engine/Debug.h"

namespace Engine {
namespace {
// One set of values for the whole process, read and changed through the static members of
// Application and Screen. Configure replaces the starting paths, platform and editor flag. The
// setters only store: Quit ends nothing itself but records an exit code, which stays readable
// through QuitRequested until ResetQuit clears it.
struct Facts {
    std::string persistent = "data/persistent";
    std::string streaming = "data/streaming";
    std::string data = "data";
    RuntimePlatform platform = RuntimePlatform::Android;
    bool editor = false;
    bool background = false;
    std::optional<int> quit;
    int sleepTimeout = -2;  // the platform's default ("system setting")
    int width = 1280;
    int height = 720;
};
// Built at the first call, so code that runs during static initialization can use it too.
Facts& F() {
    static Facts facts;
    return facts;
}
}  // namespace

// A reference to the stored string: after Configure it shows the new path, so copy it to keep the
// old one.
const std::string& Application::persistentDataPath() {
    return F().persistent;
}
const std::string& Application::streamingAssetsPath() {
    return F().streaming;
}
const std::string& Application::dataPath() {
    return F().data;
}
RuntimePlatform Application::platform() {
    return F().platform;
}
bool Application::isEditor() {
    return F().editor;
}
bool Application::runInBackground() {
    return F().background;
}
void Application::SetRunInBackground(bool on) {
    F().background = on;
}
void Application::Quit(double code) {
    if (F().quit) return;  // the first request decides
    // NaN fails the comparisons and takes the warning path below. The range is tested before the
    // cast because converting a double that does not fit an int is undefined. So 3 is stored as 3,
    // while -1, 2.5 and 256 all end as 1.
    if (code >= 0 && code <= 255 && code == std::floor(code)) {
        F().quit = static_cast<int>(code);
        return;
    }
    // A process reports only 0 to 255 (256 would read as 0): an unusable code must not pass for success.
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", code);
    Debug::LogWarning(std::string("Application.Quit(") + text +
                      "): an exit code is a whole number from 0 to 255; the process exits with 1");
    F().quit = 1;
}
std::optional<int> Application::QuitRequested() {
    return F().quit;
}
void Application::ResetQuit() {
    F().quit.reset();
}

// Leaves a pending quit, the background flag, the sleep timeout and the screen size as they are.
void Application::Configure(std::string persistent, std::string streaming, std::string data,
                            RuntimePlatform platform, bool editor) {
    F().persistent = std::move(persistent);
    F().streaming = std::move(streaming);
    F().data = std::move(data);
    F().platform = platform;
    F().editor = editor;
}

// Names match exactly, case included: "android" gives nullopt. "WindowsEditor" yields only the
// platform; the editor flag is a separate argument of Configure.
std::optional<RuntimePlatform> ParsePlatform(const std::string& name) {
    static const std::map<std::string, RuntimePlatform> names = {
        {"Android", RuntimePlatform::Android},
        {"iOS", RuntimePlatform::IPhonePlayer},
        {"Windows", RuntimePlatform::WindowsPlayer},
        {"OSX", RuntimePlatform::OSXPlayer},
        {"Linux", RuntimePlatform::LinuxPlayer},
        {"WebGL", RuntimePlatform::WebGLPlayer},
        {"WindowsEditor", RuntimePlatform::WindowsEditor}};
    auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

int Screen::sleepTimeout() {
    return F().sleepTimeout;
}
void Screen::SetSleepTimeout(int value) {
    F().sleepTimeout = value;
}
int Screen::width() {
    return F().width;
}
int Screen::height() {
    return F().height;
}
void Screen::SetResolution(int width, int height) {
    F().width = width;
    F().height = height;
}

}  // namespace Engine
