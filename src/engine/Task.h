// Resumable tasks: C++20 coroutines hosted by a component, resumed by the frame loop, ended with their host.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "engine/PartPool.h"

namespace Engine {

class Component;
class TaskScheduler;

enum class WaitKind { None, NextFrame, Seconds, EndOfFrame, FixedStep, Until };

// Shared by a running task and everything that waits for it. Main thread only.
struct TaskState {
    bool done = false;
    bool cancelled = false;  // ended because its host was destroyed or it was stopped
};

// A started task's place in its scheduler's list and in its host's. It is part of the task's promise, so a
// task is two blocks (its frame and the state its handles share) and the scheduler reaches its wait in one
// step. Entries of one host form a list the host holds, so stopping its tasks costs O(its tasks). A host's
// destruction ends its tasks, so an entry needs no weak handle to it.
struct TaskEntry {
    TaskScheduler* scheduler = nullptr;  // set while it is in a scheduler's list
    uint32_t slot = 0;                   // its index there
    bool running = false;
    bool stopRequested = false;
    Component* linkedHost = nullptr;  // set while the entry is in its host's list
    TaskEntry* prevOfHost = nullptr;
    TaskEntry* nextOfHost = nullptr;
};

class Task {
public:
    struct promise_type : TaskEntry {
        WaitKind wait = WaitKind::None;
        int64_t waitFrame = 0;
        double waitTime = 0;
        std::function<bool()> until;
        std::exception_ptr error;
        Component* host = nullptr;
        std::shared_ptr<TaskState> state = std::allocate_shared<TaskState>(PartAllocator<TaskState>{});

        // The frame and its shared state are made in the part pool, beside the host's other parts.
        static void* operator new(size_t bytes) { return PartPool::Allocate(bytes); }
        static void operator delete(void* frame, size_t bytes) noexcept { PartPool::Free(frame, bytes); }

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _h(h) {}
    Task(Task&& o) noexcept : _h(o._h) { o._h = nullptr; }
    Task& operator=(Task&& o) noexcept;
    ~Task();

    Handle Release() {
        Handle h = _h;
        _h = nullptr;
        return h;
    }
    explicit operator bool() const { return static_cast<bool>(_h); }

    // `co_await OtherTask()` starts the other task on the same host and resumes when it ends.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    Handle _h;
};

// What StartCoroutine returns: lets others ask whether the task ended, and wait for it.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> state) : _state(std::move(state)) {}
    bool IsDone() const { return !_state || _state->done; }
    bool WasCancelled() const { return _state && _state->cancelled; }
    const std::shared_ptr<TaskState>& state() const { return _state; }

    bool await_ready() const { return IsDone(); }
    void await_suspend(Task::Handle h) const;
    void await_resume() const {}

private:
    std::shared_ptr<TaskState> _state;
};

struct Task::ChildAwaiter {
    Task child;
    TaskHandle started;
    bool await_ready() const { return false; }
    bool await_suspend(Task::Handle parent);
    void await_resume() const {}
};

// Awaitables. Each sets the suspended task's wait; the scheduler resumes it when the wait is over.
struct NextFrame {  // yields exactly one frame
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const {}
};

struct WaitForSeconds {  // game time
    double seconds;
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const {}
};

struct WaitForEndOfFrame {
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h) const { h.promise().wait = WaitKind::EndOfFrame; }
    void await_resume() const {}
};

struct WaitForFixedUpdate {
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h) const { h.promise().wait = WaitKind::FixedStep; }
    void await_resume() const {}
};

// Resumes in a task phase once the predicate holds; checked again within the same frame when an
// outside operation (a web request) finishes, so waiting on I/O is not paced by the frame rate.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Task::Handle h) const {
        h.promise().wait = WaitKind::Until;
        h.promise().until = predicate;
    }
    void await_resume() const {}
};

// Outside completions (other threads) announce themselves here so the task phase can wake for them.
class ExternalWake {
public:
    static void Begin();   // an outside operation started
    static void Finish();  // it finished: wake a task phase waiting for it
    static int Pending();
    // Waits until some operation finishes or the time runs out; returns the new generation.
    static void WaitFor(double seconds, uint64_t seenGeneration);
    static uint64_t Generation();
};

}  // namespace Engine
