// Task phases: each resumes the tasks whose wait is over; a task without a host is ended first.
#include "engine/TaskScheduler.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Time.h"

namespace Engine {

TaskScheduler::~TaskScheduler() {
    StopAll();
}

TaskHandle TaskScheduler::Start(Task task, Component* host) {
    Task::Handle h = task.Release();
    if (!h) return {};
    Task::promise_type& entry = h.promise();
    entry.host = host;
    TaskHandle handle(entry.state);
    entry.scheduler = this;
    entry.slot = static_cast<uint32_t>(_entries.size());
    _entries.push_back(&entry);
    if (host) Link(entry, host);
    Resume(entry);
    return handle;
}

void TaskScheduler::Link(TaskEntry& entry, Component* host) {
    entry.linkedHost = host;
    entry.prevOfHost = host->_lastTask;
    entry.nextOfHost = nullptr;
    (host->_lastTask ? host->_lastTask->nextOfHost : host->_firstTask) = &entry;
    host->_lastTask = &entry;
}

void TaskScheduler::Unlink(TaskEntry& entry) {
    Component* host = entry.linkedHost;
    if (!host) return;
    (entry.prevOfHost ? entry.prevOfHost->nextOfHost : host->_firstTask) = entry.nextOfHost;
    (entry.nextOfHost ? entry.nextOfHost->prevOfHost : host->_lastTask) = entry.prevOfHost;
    entry.linkedHost = nullptr;
    entry.prevOfHost = entry.nextOfHost = nullptr;
}

// The entry may be freed when this returns (the task ended): callers do not touch it afterwards.
void TaskScheduler::Resume(TaskEntry& entry) {
    Task::Handle handle = HandleOf(entry);
    auto& promise = handle.promise();
    promise.wait = WaitKind::None;
    promise.until = nullptr;
    entry.running = true;
    handle.resume();
    entry.running = false;
    if (handle.done()) {
        if (promise.error) {
            try {
                std::rethrow_exception(promise.error);
            } catch (const std::exception& e) {
                Debug::LogException(std::string("Task failed: ") + e.what());
            } catch (...) {
                Debug::LogException("Task failed with an unknown error");
            }
        }
        Finish(entry, false);
    } else if (entry.stopRequested) {
        Finish(entry, true);
    }
}

// Frees the task's frame, and its entry with it.
void TaskScheduler::Finish(TaskEntry& entry, bool cancelled) {
    Unlink(entry);
    // The entry leaves its scheduler's list before the frame's locals are released: their destructors may
    // stop, start or compact tasks, which then pass over it.
    if (TaskScheduler* scheduler = std::exchange(entry.scheduler, nullptr)) {
        scheduler->_entries[entry.slot] = nullptr;
        ++scheduler->_holes;
    }
    Task::Handle handle = HandleOf(entry);
    auto state = std::move(handle.promise().state);
    handle.destroy();
    state->cancelled = cancelled;
    state->done = true;
}

void TaskScheduler::StopAll(Component* host) {
    // Oldest first. Releasing a task's frame runs its locals' destructors, which may start or stop tasks of
    // this host: take the head again after each one.
    while (TaskEntry* e = host->_firstTask) {
        if (e->running) {
            e->stopRequested = true;  // ended as soon as it suspends; no longer the host's
            Unlink(*e);
        } else {
            Finish(*e, true);
        }
    }
}

void TaskScheduler::StopAll() {
    // By index: a frame's locals may start tasks as it is released, which grows the list.
    for (size_t i = 0; i < _entries.size(); ++i)
        if (TaskEntry* e = _entries[i]; e && !e->running) Finish(*e, true);
    Compact();
}

bool TaskScheduler::Ready(const TaskEntry& entry, WaitKind phase) const {
    const auto& p = static_cast<const Task::promise_type&>(entry);
    switch (p.wait) {
        case WaitKind::NextFrame:
            return phase == WaitKind::NextFrame && Time::frameCount() > p.waitFrame;
        case WaitKind::Seconds:
            return phase == WaitKind::NextFrame && Time::time() >= p.waitTime;
        case WaitKind::Until:
            return phase == WaitKind::NextFrame && p.until && p.until();
        case WaitKind::EndOfFrame:
            return phase == WaitKind::EndOfFrame;
        case WaitKind::FixedStep:
            return phase == WaitKind::FixedStep;
        case WaitKind::None:
            return phase == WaitKind::NextFrame;
    }
    return false;
}

bool TaskScheduler::RunPass(WaitKind phase, bool untilOnly) {
    bool progressed = false;
    ++_passes;
    // Tasks started during the pass run their first step in Start; they are not resumed again here.
    size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        TaskEntry* e = _entries[i];
        if (!e || e->running) continue;
        if (!e->linkedHost) {  // started without a host
            Finish(*e, true);
            continue;
        }
        if (untilOnly && static_cast<Task::promise_type*>(e)->wait != WaitKind::Until) continue;
        if (!Ready(*e, phase)) continue;
        Resume(*e);
        progressed = true;
    }
    --_passes;
    return progressed;
}

void TaskScheduler::RunFixedStep() {
    RunPass(WaitKind::FixedStep, false);
    Compact();
}

void TaskScheduler::RunTaskPhase(double budget) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    auto end =
        std::max(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget)),
                 _phaseDeadline);
    RunPass(WaitKind::NextFrame, false);
    // A task that finished may release others waiting on it, and a finished web request releases its
    // waiter: keep resuming them within the budget instead of leaving them for the next frame.
    for (;;) {
        uint64_t generation = ExternalWake::Generation();
        if (RunPass(WaitKind::NextFrame, true)) continue;
        auto now = Clock::now();
        if (ExternalWake::Pending() == 0 || now >= end) break;
        bool anyUntil = false;
        for (TaskEntry* e : _entries)
            if (e && static_cast<Task::promise_type*>(e)->wait == WaitKind::Until) anyUntil = true;
        if (!anyUntil) break;
        ExternalWake::WaitFor(std::chrono::duration<double>(end - now).count(), generation);
    }
    Compact();
    _lastPhaseEnd = Clock::now();
}

void TaskScheduler::RunEndOfFrame() {
    RunPass(WaitKind::EndOfFrame, false);
    Compact();
}

size_t TaskScheduler::Count() const {
    return _entries.size() - _holes;
}

// Closing the holes renumbers every entry left, so it waits until the holes are at least as many: its cost is
// then at most twice the tasks ended since the last time.
void TaskScheduler::Compact() {
    if (_passes > 0 || _holes == 0 || _holes * 2 < _entries.size()) return;
    size_t kept = 0;
    for (TaskEntry* e : _entries) {
        if (!e) continue;
        e->slot = static_cast<uint32_t>(kept);
        _entries[kept++] = e;
    }
    _entries.resize(kept);
    _holes = 0;
}

}  // namespace Engine
