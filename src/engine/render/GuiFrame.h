// The immediate-mode interface's frame on Dear ImGui: one context, its fonts, the input it reads from the
// engine, and the drawing of its last frame onto the screen's surface.
#pragma once

#include <memory>

struct SDL_Surface;
struct ImFont;

namespace Engine::Render {

// Headless: the frame reads its input from Engine::Input and its size from Engine::Screen, not from a window,
// so replayed device events reach it and a run without a display draws the same pixels. Main thread only.
class GuiFrame {
public:
    // The context, made on first use (with the interface font at its base size).
    static GuiFrame& Instance();
    // Ends the context and its drawing resources, when one exists.
    static void Release();
    static bool Exists();
    // Counts the contexts made so far: what callers remember of an earlier one is void in a new one.
    static int generation();
    ~GuiFrame();

    // Opens a frame at the screen's size; `dt` is the real time since the last frame.
    void Begin(double dt);
    // Closes it, keeping its drawing until the next frame opens or a frame passes without one.
    void End();
    // A frame without the pass: nothing is drawn.
    void Idle() { _hasDrawing = false; }
    bool hasDrawing() const { return _hasDrawing; }
    bool inFrame() const { return _inFrame; }

    // Draws the last closed frame over what the surface holds (the canvases), when there is one.
    void DrawOnto(SDL_Surface* surface);
    // The surface drawn onto last is about to go: its renderer goes first.
    void ForgetSurface();

    // The interface font at `pixelSize` when loaded; otherwise the nearest loaded size, and `pixelSize` is
    // added to the fonts before the next frame. `scale` is what makes the nearest one that size.
    ImFont* Font(int pixelSize, float& scale);
    static constexpr int kBaseFontSize = 20;

    // Made by Instance only.
    struct Key {};
    explicit GuiFrame(Key);

private:
    struct Fonts;
    struct Drawer;
    void RebuildFontsIfAsked();

    std::unique_ptr<Fonts> _fonts;
    std::unique_ptr<Drawer> _drawer;
    bool _inFrame = false;
    bool _hasDrawing = false;
};

// Installs the frame as the engine core's immediate-mode pass driver (GuiPass); the host and tests call it.
void InstallGuiPass();
void UninstallGuiPass();

}  // namespace Engine::Render
