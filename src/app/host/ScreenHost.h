// The host's screen: the screen size flag, a window showing each frame, and the screenshot of the last frame.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Engine::Render {
class Window;
}

namespace App {

// "1280x720" → {1280, 720}; nullopt unless both are whole numbers from 1 to 16384.
std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text);

// Draws only when someone looks: with a window every frame, for a screenshot once at the end, for shell code
// reading the screen back (installed in the engine core while the host lives); other headless runs never
// draw.
class ScreenHost {
public:
    ScreenHost(bool window, std::string screenshotFile);
    ~ScreenHost();
    ScreenHost(const ScreenHost&) = delete;
    ScreenHost& operator=(const ScreenHost&) = delete;

    // Opens the window when one was asked for (at the screen's size); false with the reason when it cannot.
    bool Open(std::string& error);
    // After each frame: draws the current world, shows it and hands the window's events to the engine.
    void AfterFrame();
    // When the run ends: writes the PNG of the last frame, when one was asked for; false with the reason.
    bool WriteScreenshot(std::string& error);

private:
    bool _wantWindow;
    std::string _screenshotFile;
    std::unique_ptr<Engine::Render::Window> _window;
};

}  // namespace App
