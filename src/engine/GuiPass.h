// The immediate-mode interface pass as the engine core runs it; the renderer installs the driver.
#pragma once

#include <functional>

namespace Engine {

// The core knows no immediate-mode library: the renderer's driver opens an interface frame (reading Input
// and Screen), the world calls OnGUI on every active component that has it, and the driver closes the frame,
// keeping its drawing for whoever draws the screen next. Main thread only.
class GuiPass {
public:
    struct Driver {
        std::function<void(double unscaledDeltaTime)> begin;
        std::function<void()> end;
        // A frame without the pass: nothing of the interface is drawn until the next pass.
        std::function<void()> idle;
    };
    static void Install(Driver driver);
    static void Uninstall();
    static bool Installed();

    static void Begin(double unscaledDeltaTime);
    static void End();
    static void Idle();
    // Whether a pass is under way (OnGUI is being called).
    static bool Running();
};

}  // namespace Engine
