// The host's window and screenshot over the engine's shared screen renderer.
#include "app/host/ScreenHost.h"

#include <charconv>

#include "engine/Application.h"
#include "engine/ScreenReadBack.h"
#include "engine/render/GuiFrame.h"
#include "engine/render/PixelImage.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/ScreenReadBackSource.h"
#include "engine/render/Window.h"

namespace App {

// Connects one run to the engine's screen capture. Construction installs the read-back and GUI
// hooks and destruction removes them; in between, Open must succeed before AfterFrame has a window
// to draw to, while WriteScreenshot reads the capture directly and needs no window. The size
// parser stands apart and touches none of this state.
std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    auto number = [](const char* begin, const char* end) -> std::optional<int> {
        int value = 0;
        auto [ptr, ec] = std::from_chars(begin, end, value);
        // Stopping short of the end is a failure too: "1280x720x2" splits at the first x, and
        // "720x2" then stops at its own x.
        if (begin == end || ec != std::errc() || ptr != end || value < 1 || value > 16384)
            return std::nullopt;
        return value;
    };
    auto width = number(text.data(), text.data() + x);
    auto height = number(text.data() + x + 1, text.data() + text.size());
    if (!width || !height) return std::nullopt;
    return std::pair{*width, *height};
}

ScreenHost::ScreenHost(bool window, std::string screenshotFile)
    : _wantWindow(window), _screenshotFile(std::move(screenshotFile)) {
    Engine::Render::InstallScreenReadBack();  // shell code reads the screen through the engine core
    Engine::Render::InstallGuiPass();         // components' OnGUI, drawn over the canvases
}

ScreenHost::~ScreenHost() {
    Engine::ScreenReadBack::Uninstall();
    // Reset by hand because members are destroyed only after this body, which would leave the
    // window alive past the capture's release.
    _window.reset();
    Engine::Render::ScreenCapture::Release();
    Engine::Render::UninstallGuiPass();
}

bool ScreenHost::Open(std::string& error) {
    if (!_wantWindow) return true;
    _window = std::make_unique<Engine::Render::Window>(Engine::Screen::width(), Engine::Screen::height(),
                                                       "Vantra Shell");
    if (_window->ok()) return true;
    // The text is copied out before the window that reports it is destroyed; the null pointer then
    // makes AfterFrame do nothing.
    error = _window->error();
    _window.reset();
    return false;
}

void ScreenHost::AfterFrame() {
    if (!_window) return;
    _window->Present(Engine::Render::ScreenCapture::DrawFrame());
    _window->PollEvents();
}

bool ScreenHost::WriteScreenshot(std::string& error) {
    if (_screenshotFile.empty()) return true;
    Engine::Render::PixelImage frame = Engine::Render::ScreenCapture::ReadPixels();
    if (Engine::Render::WritePng(frame, _screenshotFile, &error)) return true;
    // On the right, error still holds the cause WritePng stored, so the prefix is added without
    // losing it.
    error = "cannot write the screenshot " + _screenshotFile + ": " + error;
    return false;
}

}  // namespace App
