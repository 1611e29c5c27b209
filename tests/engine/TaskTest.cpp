// Resumable tasks: every awaitable, nesting, and tasks ending with their host.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace Engine;

namespace {
struct Host : Component {
    std::string TypeName() const override { return "Host"; }
};

// Stamps each event with the frame count at the moment it is added, so one expected list pins both
// the order and the frame. Before the first Step the stamp is 0.
struct Trace {
    std::vector<std::string> events;
    void Add(const std::string& e) { events.push_back(e + "@" + std::to_string(Time::frameCount())); }
};

// Writes the fixed and late phases into the same trace as the tasks, so a task's resumption can be
// placed before or after them within a frame.
struct PhaseProbe : Component {
    Trace* trace;
    explicit PhaseProbe(Trace* t) : trace(t) {}
    std::string TypeName() const override { return "PhaseProbe"; }
    void FixedUpdate() override { trace->Add("fixed"); }
    void LateUpdate() override { trace->Add("late"); }
};
}  // namespace

TEST(Tasks, RunAtOnceUntilTheFirstWaitAndAFrameWaitAlwaysWaitsAFrame) {
    World world;
    auto& host = GameObject::Create("H").AddComponent<Host>();
    Trace trace;
    // A coroutine lambda keeps its captures in the lambda object, not in the task's frame, so this
    // named variable has to live until the task has ended. Calling a temporary lambda with
    // captures would leave the resumed body reading dead references.
    auto task = [&]() -> Task {
        trace.Add("start");
        co_await NextFrame{};
        trace.Add("second");
        co_await NextFrame{};
        trace.Add("third");
    };
    TaskHandle h = host.StartCoroutine(task());
    // StartCoroutine itself runs the body up to its first co_await, so "start" carries frame 0
    // although no Step has run.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"start@0"}));
    world.Step(0.016);
    world.Step(0.016);
    EXPECT_TRUE(h.IsDone());
    EXPECT_FALSE(h.WasCancelled());
    EXPECT_EQ(trace.events, (std::vector<std::string>{"start@0", "second@1", "third@2"}));
}

TEST(Tasks, WaitForSecondsCountsGameTime) {
    World world;
    auto& host = GameObject::Create("H").AddComponent<Host>();
    bool done = false;
    auto wait = [&]() -> Task {
        co_await WaitForSeconds{0.1};
        done = true;
    };
    host.StartCoroutine(wait());
    int frames = 0;
    // The cap of 100 frames turns a wait that never ends into a failed count instead of a hanging
    // test.
    while (!done && frames < 100) {
        world.Step(0.03);
        ++frames;
    }
    EXPECT_EQ(frames, 4);  // 0.03, 0.06, 0.09 are short of 0.1; 0.12 is past it
}

TEST(Tasks, EndOfFrameAndFixedStepWaitsResumeInTheirPhases) {
    World world;
    Trace trace;
    auto& go = GameObject::Create("H");
    auto& host = go.AddComponent<Host>();
    go.AddComponent<PhaseProbe>(&trace);
    // This step is frame 1, taken before the task exists; clearing the trace afterwards drops
    // whatever the probe logged in it, so the expected list begins with frame 2.
    world.Step(0.001);
    trace.events.clear();
    auto task = [&]() -> Task {
        co_await WaitForEndOfFrame{};
        trace.Add("endOfFrame");
        co_await WaitForFixedUpdate{};
        trace.Add("afterFixed");
    };
    host.StartCoroutine(task());
    world.Step(0.001);  // frame 2: no fixed step
    world.Step(0.02);   // frame 3: one fixed step
    EXPECT_EQ(trace.events,
              (std::vector<std::string>{"late@2", "endOfFrame@2", "fixed@3", "afterFixed@3", "late@3"}));
}

TEST(Tasks, AwaitingAnotherTaskResumesInTheFrameItEnds) {
    World world;
    auto& host = GameObject::Create("H").AddComponent<Host>();
    Trace trace;
    auto child = [&]() -> Task {
        trace.Add("child");
        co_await NextFrame{};
        trace.Add("childEnd");
    };
    auto parent = [&]() -> Task {
        // Awaiting a fresh task runs it at once, inside the parent's own start: "child@0" is
        // logged before any Step. The child then ends in frame 1 and the parent goes on in that
        // same frame.
        co_await child();
        trace.Add("parent");
        TaskHandle other = host.StartCoroutine(child());
        // The awaited task here was started separately and is reached through its handle. It logs
        // "child@1" on starting, ends in frame 2, and the parent must resume in frame 2 too, not
        // one later.
        co_await other;
        trace.Add("parentEnd");
    };
    host.StartCoroutine(parent());
    world.Step(0.016);
    world.Step(0.016);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"child@0", "childEnd@1", "parent@1", "child@1",
                                                      "childEnd@2", "parentEnd@2"}));
}

TEST(Tasks, WaitUntilResumesWhenThePredicateHolds) {
    World world;
    auto& host = GameObject::Create("H").AddComponent<Host>();
    bool flag = false, done = false;
    auto task = [&]() -> Task {
        co_await WaitUntil{[&] { return flag; }};
        done = true;
    };
    host.StartCoroutine(task());
    world.Step(0.016);
    EXPECT_FALSE(done);
    flag = true;
    world.Step(0.016);
    EXPECT_TRUE(done);
}

TEST(Tasks, ATaskEndsWithItsHostAndItsLocalsAreReleased) {
    World world;
    auto& go = GameObject::Create("H");
    auto& host = go.AddComponent<Host>();
    auto token = std::make_shared<int>(7);
    // The token is moved into the task's parameter below, which leaves the task frame as its sole
    // owner. The weak pointer therefore expires exactly when that frame is destroyed.
    std::weak_ptr<int> watch = token;
    bool resumed = false;
    // This lambda is a temporary, gone once the statement ends, so it captures nothing and takes
    // its data as parameters, which are stored in the task frame.
    TaskHandle h = host.StartCoroutine([](std::shared_ptr<int> held, bool* r) -> Task {
        co_await WaitForSeconds{100};
        *r = true;
        (void)held;
    }(std::move(token), &resumed));
    EXPECT_FALSE(watch.expired());
    Object::Destroy(&go);
    world.Step(0.016);
    EXPECT_TRUE(h.IsDone());
    EXPECT_TRUE(h.WasCancelled());
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(resumed);
    EXPECT_EQ(world.Tasks().Count(), 0u);
}

TEST(Tasks, ATaskThatDestroysItsOwnHostEndsWhenItSuspends) {
    World world;
    auto& go = GameObject::Create("H");
    auto& host = go.AddComponent<Host>();
    int steps = 0;
    auto task = [&]() -> Task {
        ++steps;
        // The body is still running inside the host's own StartCoroutine call, so its frame must
        // survive the host until the co_await below suspends it. The second increment is never
        // reached and steps stays 1.
        Object::DestroyImmediate(&go);
        co_await NextFrame{};
        ++steps;
    };
    host.StartCoroutine(task());
    world.Step(0.016);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(world.Tasks().Count(), 0u);
}

TEST(Tasks, AnExceptionEndsOnlyThatTask) {
    World world;
    auto& host = GameObject::Create("H").AddComponent<Host>();
    bool other = false;
    TaskHandle bad = host.StartCoroutine([]() -> Task {
        co_await NextFrame{};
        // Thrown while the first Step resumes the task, so it must not escape from Step. The other
        // task needs frames 1 and 2, which shows that scheduling carries on after the throw.
        throw std::runtime_error("boom");
    }());
    auto good = [&]() -> Task {
        co_await NextFrame{};
        co_await NextFrame{};
        other = true;
    };
    host.StartCoroutine(good());
    world.Step(0.016);
    world.Step(0.016);
    EXPECT_TRUE(bad.IsDone());
    EXPECT_TRUE(other);
}

namespace {
// Notes its name in a log when the task frame holding it is released.
struct Noter {
    std::vector<std::string>* log;
    std::string name;
    Noter(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    // Emptying the source's log keeps the temporaries passed on the way into the task frame
    // silent, so each name is logged once, by the copy the frame holds.
    Noter(Noter&& o) noexcept : log(std::exchange(o.log, nullptr)), name(std::move(o.name)) {}
    ~Noter() {
        if (log) log->push_back(name);
    }
};

// The noter logs whether the task is stopped or runs to its end, while the counter rises only when
// all the waits were completed. Comparing the two tells a stopped task from a finished one.
Task WaitFrames(int frames, Noter noter, int* finished) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    ++*finished;
    (void)noter;
}
}  // namespace

TEST(Tasks, StoppingOneHostsTasksReleasesThemAndLeavesOtherHostsTasksRunning) {
    struct Case {
        const char* name;
        std::function<void(World&, Component&)> stop;
    };
    const Case cases[] = {
        {"Destroy of the host",
         [](World& w, Component& c) {
             Object::Destroy(&c);
             w.Step(0.016);
         }},
        {"DestroyImmediate of the host", [](World&, Component& c) { Object::DestroyImmediate(&c); }},
        {"DestroyImmediate of its object",
         [](World&, Component& c) { Object::DestroyImmediate(&c.gameObject()); }},
        {"StopAllCoroutines", [](World&, Component& c) { c.StopAllCoroutines(); }},
    };
    for (const Case& c : cases) {
        // Declared before the world, these outlive it, so a task frame released by the world's
        // destruction could still write to them.
        std::vector<std::string> released;
        int finished = 0;
        World world;
        std::vector<Host*> hosts;
        std::vector<TaskHandle> handles;
        // Handles are stored two per host, at index h * 2 + t, so host 1 owns handles 2 and 3 and
        // its tasks are named "1.0" and "1.1".
        for (int h = 0; h < 3; ++h) {
            hosts.push_back(&GameObject::Create("H" + std::to_string(h)).AddComponent<Host>());
            for (int t = 0; t < 2; ++t)
                handles.push_back(hosts.back()->StartCoroutine(
                    WaitFrames(5, Noter(&released, std::to_string(h) + "." + std::to_string(t)), &finished)));
        }
        world.Step(0.016);
        c.stop(world, *hosts[1]);
        // Checked before the remaining steps, because tasks that finish normally add their names
        // to this list as well. The expected order is the start order.
        EXPECT_EQ(released, (std::vector<std::string>{"1.0", "1.1"})) << c.name;
        EXPECT_TRUE(handles[2].WasCancelled() && handles[3].WasCancelled()) << c.name;
        EXPECT_EQ(world.Tasks().Count(), 4u) << c.name;
        // The remaining tasks have waited at least one of their five frames, so six more steps are
        // enough to finish the four of them.
        for (int i = 0; i < 6; ++i) world.Step(0.016);
        EXPECT_EQ(finished, 4) << c.name;
        EXPECT_EQ(world.Tasks().Count(), 0u) << c.name;
        for (int i : {0, 1, 4, 5}) EXPECT_FALSE(handles[i].WasCancelled()) << c.name;
    }
}

TEST(Tasks, ATaskStartedOnAHostWhileItsTasksAreStoppingIsStoppedToo) {
    World world;
    auto& host = GameObject::Create("H").AddComponent<Host>();
    bool lateResumed = false;
    TaskHandle late;
    // Releasing the first task's frame starts another task on the same host.
    struct Starter {
        Host* host;
        bool* resumed;
        TaskHandle* started;
        Starter(Host* h, bool* r, TaskHandle* s) : host(h), resumed(r), started(s) {}
        Starter(Starter&& o) noexcept
            : host(std::exchange(o.host, nullptr)), resumed(o.resumed), started(o.started) {}
        // Runs in the middle of StopAllCoroutines, when the first task's frame is released, so the
        // host gets a new task while it is being stopped. The pointer is handed over as a
        // parameter because this object is gone before that task could resume.
        ~Starter() {
            if (!host) return;
            *started = host->StartCoroutine([](bool* r) -> Task {
                co_await NextFrame{};
                *r = true;
            }(resumed));
        }
    };
    host.StartCoroutine([](Starter starter) -> Task {
        co_await WaitForSeconds{100};
        (void)starter;
    }(Starter(&host, &lateResumed, &late)));
    host.StopAllCoroutines();
    // The late task waits for just one frame, so without cancellation these steps would resume it
    // and set the flag.
    world.Step(0.016);
    world.Step(0.016);
    EXPECT_TRUE(late.WasCancelled());
    EXPECT_FALSE(lateResumed);
    EXPECT_EQ(world.Tasks().Count(), 0u);
}

// Ended tasks leave holes in the scheduler's list that are closed once they are half of it: the tasks left
// and those started afterwards still resume in start order, and the count stays true either side of that.
TEST(Tasks, TasksLeftAfterManyEndKeepTheirStartOrder) {
    World world;
    std::vector<std::string> order;
    auto ticker = [](std::vector<std::string>* out, std::string name) -> Task {
        // The loop has no end, so a ticker leaves the scheduler only when it is stopped, and each
        // Step appends its name once.
        for (;;) {
            co_await NextFrame{};
            out->push_back(name);
        }
    };
    std::vector<Host*> hosts;
    for (int i = 0; i < 10; ++i) {
        hosts.push_back(&GameObject::Create("H" + std::to_string(i)).AddComponent<Host>());
        hosts.back()->StartCoroutine(ticker(&order, std::to_string(i)));
    }
    struct Case {
        std::vector<int> stopped;  // hosts whose tasks end, in this order
        std::vector<std::string> expected;
    };
    // Two, then four more (six of ten: the holes are closed), then a new task after the compaction.
    const Case cases[] = {{{3, 7}, {"0", "1", "2", "4", "5", "6", "8", "9"}},
                          {{9, 0, 4, 5}, {"1", "2", "6", "8"}}};
    // The cases share one world and build on each other: the second starts from the eight tasks
    // the first left, and stopping 9, 0, 4 and 5 leaves 1, 2, 6 and 8. Reordering them would break
    // the expected lists.
    for (const Case& c : cases) {
        for (int h : c.stopped) hosts[h]->StopAllCoroutines();
        order.clear();
        world.Step(0.016);
        EXPECT_EQ(order, c.expected);
        EXPECT_EQ(world.Tasks().Count(), c.expected.size());
    }
    // Host 0 was stopped in the second case but can still start tasks. Its new one resumes last,
    // since the order follows when tasks were started, not when their hosts were created.
    hosts[0]->StartCoroutine(ticker(&order, "new"));
    order.clear();
    world.Step(0.016);
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "6", "8", "new"}));
    EXPECT_EQ(world.Tasks().Count(), 5u);
}
