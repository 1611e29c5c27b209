// A paced frame's task phase waits for an outside operation until the frame needs the rest of its time:
// the deadline the frame loop computes from what recent frames needed, and the scheduler keeping to it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "engine/FrameLoop.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace Engine;
using namespace std::chrono_literals;

namespace {
struct Host : Component {
    std::string TypeName() const override { return "Host"; }
};

// An outside operation that ends on a thread of its own after `delay`, waking the task phase.
struct OutsideOperation {
    explicit OutsideOperation(std::chrono::milliseconds delay) {
        ExternalWake::Begin();
        thread = std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            done.store(true);
            ExternalWake::Finish();
        });
    }
    ~OutsideOperation() { thread.join(); }
    std::atomic<bool> done{false};
    std::thread thread;
};

// The frame in which a task waiting on `operation` resumes, the first frame's task phase allowed to wait
// until `deadline` from now (only its budget when zero); the second frame runs once the operation ended.
int64_t FrameOfResume(OutsideOperation& operation, std::chrono::milliseconds deadline) {
    World world;
    auto& host = GameObject::Create("H").AddComponent<Host>();
    int64_t resumedIn = -1;
    auto task = [&]() -> Task {
        co_await WaitUntil{[&] { return operation.done.load(); }};
        resumedIn = Time::frameCount();
    };
    host.StartCoroutine(task());
    if (deadline.count() > 0) world.Tasks().SetPhaseDeadline(FrameClock::now() + deadline);
    world.Step(1.0 / 60);
    world.Tasks().SetPhaseDeadline({});
    while (!operation.done.load()) std::this_thread::sleep_for(1ms);
    if (resumedIn < 0) world.Step(1.0 / 60);
    return resumedIn;
}
}  // namespace

TEST(TaskPhaseDeadline, IsTheFramesEndLessWhatFollowsTheTasksAndAMargin) {
    const auto due = FrameClock::now();
    const auto period =
        std::chrono::duration_cast<FrameClock::duration>(std::chrono::duration<double>(1.0 / 60));
    EXPECT_EQ(TaskPhaseDeadline(due, period, 2ms), due + period - 2ms - 500us);
    EXPECT_EQ(TaskPhaseDeadline(due, period, 0ms), due + period - 500us);
    // A frame whose after-task work fills it leaves the task phase no extra time.
    EXPECT_EQ(TaskPhaseDeadline(due, period, 20ms), due);
}

TEST(TaskPhaseDeadline, AnOperationEndingPastTheBudgetResumesItsTaskInTheSameFrame) {
    OutsideOperation operation(30ms);  // well past the 4 ms budget, well before the deadline
    EXPECT_EQ(FrameOfResume(operation, 5000ms), 1);
}

TEST(TaskPhaseDeadline, WithoutADeadlineTheBudgetAloneCountsAndTheTaskResumesAFrameLater) {
    OutsideOperation operation(300ms);
    EXPECT_EQ(FrameOfResume(operation, 0ms), 2);
}

TEST(AfterTaskTimes, AreTheMostOfTheLastSixteenFramesThatFittedInAPeriod) {
    const auto period =
        std::chrono::duration_cast<FrameClock::duration>(std::chrono::duration<double>(1.0 / 60));
    struct Case {
        const char* what;
        std::vector<FrameClock::duration> frames;
        std::optional<FrameClock::duration> most;
    };
    const Case cases[] = {
        {"nothing measured yet", {}, std::nullopt},
        {"one frame", {3ms}, 3ms},
        {"the most of a few", {2ms, 5ms, 1ms}, 5ms},
        // The first frame loads the scene: it does not hold the next frames to their budget.
        {"a loading frame longer than a period", {22ms, 1ms, 2ms}, 2ms},
        {"only frames longer than a period", {22ms, 40ms}, std::nullopt},
        {"a frame of exactly a period", {period, 1ms}, 1ms},
        // Sixteen frames later a long one is forgotten.
        {"an old long frame",
         {9ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 2ms},
         2ms},
        {"a long frame fifteen frames back",
         {9ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms},
         9ms},
    };
    for (const Case& c : cases) {
        AfterTaskTimes times;
        for (auto frame : c.frames) times.Add(frame, period);
        EXPECT_EQ(times.Most(), c.most) << c.what;
    }
}
