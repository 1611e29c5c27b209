// The host's frame loop: steps the world, paced to a frame rate, until a frame or time limit or a quit.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace Engine {

class World;

struct FrameLoopOptions {
    int64_t maxFrames = 0;  // 0: no limit
    double maxSeconds = 0;  // game seconds; 0: no limit
    double fps = 60;        // > 0: paced to real time; 0: unthrottled, each frame counts 1/60 s of game time
    // Runs before each frame with the game time the frame will start from (the host feeds events here).
    std::function<void(double gameTime)> beforeFrame;
    // Runs after each frame has ended (the host draws and presents the frame here).
    std::function<void()> afterFrame;
};

// Returns the quit code asked for by Application::Quit, or 0 when a limit ended the loop.
int RunFrameLoop(World& world, const FrameLoopOptions& options);

using FrameClock = std::chrono::steady_clock;
// When the next frame is due, given when the last one was due and the time now that it ended: one period
// after the last deadline, so oversleeping and the frame's own work do not lower the rate (a late frame is
// followed at once). More than a period behind that (a stall), the loop starts again from now rather than
// running a burst of frames to catch up.
FrameClock::time_point NextFrameDeadline(FrameClock::time_point due, FrameClock::time_point now,
                                         FrameClock::duration period);

// How long a paced frame that was due at `due` lets its task phase wait for outside operations (a web
// request ending mid-frame resumes its task at once instead of a frame later): until the frame's end, one
// period after `due`, less `afterTasks` (what the frame does after its task phase: the most recent frames
// needed) and a margin for the wake-up of the waiting thread. Never earlier than `due`.
FrameClock::time_point TaskPhaseDeadline(FrameClock::time_point due, FrameClock::duration period,
                                         FrameClock::duration afterTasks);

// What the recent paced frames did after their task phase (late updates, end of frame, drawing): the most
// of the last 16 that needed less than a period. A frame that needed a whole period or more after its tasks
// (the first frame's loading, a scene switch) overruns whatever its task phase did; counted, it would hold
// the next 16 frames' task phases to their budget.
class AfterTaskTimes {
public:
    void Add(FrameClock::duration afterTasks, FrameClock::duration period);
    // Nothing until a frame that fitted has been measured.
    std::optional<FrameClock::duration> Most() const;

private:
    std::array<FrameClock::duration, 16> _times{};
    size_t _count = 0;
};

}  // namespace Engine
