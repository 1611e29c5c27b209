// Pacing and limits of the frame loop.
#include "engine/FrameLoop.h"

#include <algorithm>
#include <thread>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/World.h"

namespace Engine {

// Steps the world frame by frame and works out the deadlines for it. In a paced run each pass
// sleeps until `due`, steps by the measured time, then moves `due` on through NextFrameDeadline.
// The time from the task phase's end to the frame's end goes into AfterTaskTimes, whose largest
// entry limits how long the next task phase may wait. An unpaced run skips all of that and steps
// by a fixed delta.
FrameClock::time_point NextFrameDeadline(FrameClock::time_point due, FrameClock::time_point now,
                                         FrameClock::duration period) {
    FrameClock::time_point next = due + period;
    // With a period of 16 ms and `due` at 100, `next` is 116: a frame ending at 120 keeps 116, one
    // ending at 140 is 24 behind and restarts from 140.
    return now - next > period ? now : next;
}

FrameClock::time_point TaskPhaseDeadline(FrameClock::time_point due, FrameClock::duration period,
                                         FrameClock::duration afterTasks) {
    // The waiting thread wakes from a timed wait within its timer slack (50 us) and a scheduling delay.
    constexpr auto kWakeMargin = std::chrono::microseconds(500);
    // With `due` at 100 ms, a period of 16 and `afterTasks` of 6 this gives 109.5 ms.
    return std::max(due, due + period - afterTasks - kWakeMargin);
}

void AfterTaskTimes::Add(FrameClock::duration afterTasks, FrameClock::duration period) {
    if (afterTasks >= period) return;
    // _count keeps growing and its remainder picks the slot, so the 17th time overwrites the
    // first.
    _times[_count++ % _times.size()] = afterTasks;
}

std::optional<FrameClock::duration> AfterTaskTimes::Most() const {
    if (_count == 0) return std::nullopt;
    return *std::max_element(_times.begin(), _times.begin() + std::min(_count, _times.size()));
}

int RunFrameLoop(World& world, const FrameLoopOptions& options) {
    constexpr double kNominalDelta = 1.0 / 60.0;
    constexpr double kMaxDelta = 0.1;  // a stall does not turn into one huge step
    const bool paced = options.fps > 0;
    const auto period = paced ? std::chrono::duration_cast<FrameClock::duration>(
                                    std::chrono::duration<double>(1.0 / options.fps))
                              : FrameClock::duration::zero();
    auto last = FrameClock::now();
    auto due = last + period;
    AfterTaskTimes afterTasks;
    for (int64_t frame = 0;; ++frame) {
        if (auto code = Application::QuitRequested()) return *code;
        if (options.maxFrames > 0 && frame >= options.maxFrames) return 0;
        if (options.maxSeconds > 0 && world.time >= options.maxSeconds) return 0;
        double dt = kNominalDelta;
        if (paced) {
            std::this_thread::sleep_until(due);
            auto now = FrameClock::now();
            // Time since the last wake-up rather than the nominal period: a 300 ms stall counts as
            // 0.1 s of game time.
            dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, kMaxDelta);
            last = now;
        }
        if (options.beforeFrame) options.beforeFrame(world.time);
        // Until a frame has been measured, the task phase keeps to its budget alone.
        if (auto most = afterTasks.Most(); paced && most)
            world.Tasks().SetPhaseDeadline(TaskPhaseDeadline(due, period, *most));
        world.Step(dt);
        Input::EndFrame();
        if (options.afterFrame) options.afterFrame();
        if (paced) {
            auto end = FrameClock::now();
            afterTasks.Add(end - world.Tasks().lastPhaseEnd(), period);
            due = NextFrameDeadline(due, end, period);
        }
    }
}

}  // namespace Engine
