// Frame pacing: when the next frame is due, so the loop holds its rate and does not burst after a stall.
#include <gtest/gtest.h>

#include "engine/FrameLoop.h"

using namespace Engine;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {
FrameClock::time_point At(FrameClock::duration d) {
    return FrameClock::time_point{} + d;
}
}  // namespace

TEST(FramePacing, TheNextDeadlineIsOnePeriodAfterTheLastUnlessFarBehind) {
    struct Case {
        const char* name;
        milliseconds due, now, period, expected;
    };
    const Case cases[] = {
        {"on time: one period after the last deadline", milliseconds(100), milliseconds(105),
         milliseconds(16), milliseconds(116)},
        {"overslept: still from the deadline, not from now", milliseconds(100), milliseconds(117),
         milliseconds(16), milliseconds(116)},
        {"a whole period behind: the next frame runs at once", milliseconds(100), milliseconds(132),
         milliseconds(16), milliseconds(116)},
        {"more than a period behind: starts again from now", milliseconds(100), milliseconds(133),
         milliseconds(16), milliseconds(133)},
        {"a long stall: from now, no burst", milliseconds(100), milliseconds(2000), milliseconds(16),
         milliseconds(2000)},
        {"now before the deadline (woke early)", milliseconds(100), milliseconds(90), milliseconds(16),
         milliseconds(116)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextFrameDeadline(At(c.due), At(c.now), c.period), At(c.expected)) << c.name;
}

// The loop's schedule on a simulated clock: each frame wakes late by `oversleep` and works for `work`; the
// mean time between frame starts over 600 frames.
TEST(FramePacing, OnASimulatedClockFramesStartOnePeriodApartDespiteOversleepAndWork) {
    const auto period =
        std::chrono::duration_cast<FrameClock::duration>(std::chrono::duration<double>(1.0 / 60));
    struct Case {
        microseconds oversleep, work;
        FrameClock::duration expected;
    };
    const Case cases[] = {
        {microseconds(0), microseconds(0), period},
        {microseconds(1000), microseconds(2000), period},  // pacing from the last frame's start gave 17.7 ms
        {microseconds(100), microseconds(16000), period},  // nearly the whole period is work
        {microseconds(0), microseconds(33000),
         microseconds(33000)},  // cannot keep up: back to back, no worse
    };
    for (const Case& c : cases) {
        auto now = At({});
        auto due = now + period;
        FrameClock::time_point first, last;
        for (int frame = 0; frame <= 600; ++frame) {
            now = std::max(now, due) + c.oversleep;  // sleeps until due, wakes a little late
            (frame == 0 ? first : last) = now;
            now += c.work;
            due = NextFrameDeadline(due, now, period);
        }
        EXPECT_EQ((last - first) / 600, c.expected)
            << "oversleep " << c.oversleep.count() << " us, work " << c.work.count() << " us";
    }
}

TEST(FramePacing, AfterAStallTheLoopRunsAtMostOneFrameAtOnceThenKeepsItsPeriod) {
    const auto period = milliseconds(10);
    auto due = At(milliseconds(10));
    auto now = At(milliseconds(500));  // the frame due at 10 ms ended at 500 ms
    due = NextFrameDeadline(due, now, period);
    EXPECT_EQ(due, now);  // the next frame runs at once...
    due = NextFrameDeadline(due, now + milliseconds(1), period);
    EXPECT_EQ(due, At(milliseconds(510)));  // ...and the one after waits a period
}
