// Runs the resumable tasks of the world's components in the frame phases their waits name.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "engine/Task.h"

namespace Engine {

class Component;

class TaskScheduler {
public:
    ~TaskScheduler();
    // Runs the task at once up to its first wait; it then belongs to the scheduler and to its host.
    TaskHandle Start(Task task, Component* host);
    // Ends the host's tasks, whichever scheduler runs them; one that is running ends as soon as it suspends.
    static void StopAll(Component* host);
    void StopAll();

    void RunFixedStep();
    // Frame, time and predicate waits; predicate waits are polled again within `budget` seconds
    // (or until the phase deadline, when that is later) while outside operations are pending.
    void RunTaskPhase(double budget);
    // How long a paced frame's task phase may keep waiting for outside operations: the frame loop sets it
    // each frame to the frame's end less what the rest of the frame needs. The clock's epoch (the default)
    // leaves the budget alone.
    void SetPhaseDeadline(std::chrono::steady_clock::time_point deadline) { _phaseDeadline = deadline; }
    // When the last task phase ended.
    std::chrono::steady_clock::time_point lastPhaseEnd() const { return _lastPhaseEnd; }
    void RunEndOfFrame();
    size_t Count() const;
    // Where a task's place in the list is, for prefetching before its end writes it.
    const void* SlotAddress(uint32_t slot) const { return _entries.data() + slot; }

private:
    bool Ready(const TaskEntry& entry, WaitKind phase) const;
    bool RunPass(WaitKind phase, bool untilOnly);
    void Resume(TaskEntry& entry);
    static void Finish(TaskEntry& entry, bool cancelled);
    static void Link(TaskEntry& entry, Component* host);
    static void Unlink(TaskEntry& entry);
    void Compact();
    static Task::Handle HandleOf(TaskEntry& entry) {
        return Task::Handle::from_promise(static_cast<Task::promise_type&>(entry));
    }

    // The started tasks in start order. A task that ends leaves a hole at once (its frame is freed with its
    // entry); holes are closed once they are half the list, so ending a task costs O(1).
    std::vector<TaskEntry*> _entries;
    size_t _holes = 0;
    int _passes = 0;  // passes under way: the list is not compacted under them
    std::chrono::steady_clock::time_point _phaseDeadline{};
    std::chrono::steady_clock::time_point _lastPhaseEnd{};
};

}  // namespace Engine
