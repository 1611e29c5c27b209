// Pacing and limits of the frame loop.
#include "engine/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/World.h"

namespace Engine {

int RunFrameLoop(World& world, const FrameLoopOptions& options) {
    using Clock = std::chrono::steady_clock;
    constexpr double kNominalDelta = 1.0 / 60.0;
    constexpr double kMaxDelta = 0.1;  // a stall does not turn into one huge step
    auto last = Clock::now();
    for (int64_t frame = 0;; ++frame) {
        if (auto code = Application::QuitRequested()) return *code;
        if (options.maxFrames > 0 && frame >= options.maxFrames) return 0;
        if (options.maxSeconds > 0 && world.time >= options.maxSeconds) return 0;
        double dt = kNominalDelta;
        if (options.fps > 0) {
            auto next = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.fps));
            std::this_thread::sleep_until(next);
            auto now = Clock::now();
            dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, kMaxDelta);
            last = now;
        }
        if (options.beforeFrame) options.beforeFrame(world.time);
        world.Step(dt);
        Input::EndFrame();
        if (options.afterFrame) options.afterFrame();
    }
}

}  // namespace Engine
