// Task ownership, awaitable hooks and the outside-completion wake.
#include "engine/Task.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/Time.h"
#include "engine/World.h"

namespace Engine {

// The frame already held is destroyed before the other's is taken. The self check matters because
// otherwise the frame being kept would be freed first.
Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        if (_h) _h.destroy();
        _h = o._h;
        o._h = nullptr;
    }
    return *this;
}
// Frees only a frame this object still owns: Release, which Start calls, leaves the handle null,
// so a started task's frame is left to the scheduler.
Task::~Task() {
    if (_h) _h.destroy();
}

Task::ChildAwaiter Task::operator co_await() && {
    return ChildAwaiter{std::move(*this), {}};
}

// Start runs the child up to its first wait. If it ended there, returning false resumes the parent
// at once; otherwise the parent waits until the child ends, including by failure or cancellation.
bool Task::ChildAwaiter::await_suspend(Task::Handle parent) {
    started = World::Current().Tasks().Start(std::move(child), parent.promise().host);
    if (started.IsDone()) return false;
    auto state = started.state();
    parent.promise().wait = WaitKind::Until;
    // The lambda holds the shared state, not the child's frame, which is freed just before done is
    // set.
    parent.promise().until = [state] { return state->done; };
    return true;
}

void TaskHandle::await_suspend(Task::Handle h) const {
    auto state = _state;
    h.promise().wait = WaitKind::Until;
    h.promise().until = [state] { return state->done; };
}

void NextFrame::await_suspend(Task::Handle h) const {
    h.promise().wait = WaitKind::NextFrame;
    // The scheduler needs a strictly greater count: a task suspended in frame 10 resumes in frame
    // 11.
    h.promise().waitFrame = Time::frameCount();
}

void WaitForSeconds::await_suspend(Task::Handle h) const {
    h.promise().wait = WaitKind::Seconds;
    h.promise().waitTime = Time::time() + seconds;
}

namespace {
std::mutex g_wakeMutex;
std::condition_variable g_wakeCv;
std::atomic<int> g_pending{0};
std::atomic<uint64_t> g_generation{0};

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
}  // namespace

void ExternalWake::Begin() {
    ++g_pending;
}
void ExternalWake::Finish() {
    {
        // Changing the generation under the mutex keeps a waiter from missing the notification
        // between testing its predicate and going to sleep.
        std::lock_guard lock(g_wakeMutex);
        --g_pending;
        ++g_generation;
    }
    g_wakeCv.notify_all();
}
int ExternalWake::Pending() {
    return g_pending.load();
}
uint64_t ExternalWake::Generation() {
    return g_generation.load();
}
// The caller reads the generation before polling its tasks, so an operation finishing in between
// makes this return at once.
void ExternalWake::WaitFor(double seconds, uint64_t seenGeneration) {
    // A local answer often comes within a fraction of a millisecond: watching for it that long costs less
    // than being put to sleep and woken again.
    constexpr auto kSpin = std::chrono::microseconds(300);
    auto start = std::chrono::steady_clock::now();
    // A wait shorter than the spin shortens it: 0.0001 seconds spins for about 100 microseconds,
    // then returns without sleeping.
    auto spinEnd = start + std::min<std::chrono::steady_clock::duration>(
                               kSpin, std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(seconds)));
    for (;;) {
        for (int i = 0; i < 16; ++i) {
            if (g_generation.load(std::memory_order_acquire) != seenGeneration) return;
            CpuRelax();
        }
        if (std::chrono::steady_clock::now() >= spinEnd) break;
        // The thread that finishes the operation may be waiting for this very processor.
        std::this_thread::yield();
    }
    seconds -= std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds <= 0) return;
    std::unique_lock lock(g_wakeMutex);
    // The predicate covers spurious wakeups and a finish that came before the lock was taken.
    g_wakeCv.wait_for(lock, std::chrono::duration<double>(seconds),
                      [&] { return g_generation.load() != seenGeneration; });
}

}  // namespace Engine
