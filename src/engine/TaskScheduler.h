// Runs the resumable tasks of the world's components in the frame phases their waits name.
#pragma once

#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/Task.h"

namespace Engine {

class Component;

class TaskScheduler {
public:
    ~TaskScheduler();
    // Runs the task at once up to its first wait; it then belongs to the scheduler and to its host.
    TaskHandle Start(Task task, Component* host);
    void StopAll(const Component* host);
    void StopAll();

    void RunFixedStep();
    // Frame, time and predicate waits; predicate waits are polled again within `budget` seconds
    // while outside operations are pending.
    void RunTaskPhase(double budget);
    void RunEndOfFrame();
    size_t Count() const;

private:
    struct Entry {
        Task::Handle handle;
        Ref<Component> host;
        const Component* hostPtr = nullptr;
        bool running = false;
        bool stopRequested = false;
    };
    bool Ready(const Entry& entry, WaitKind phase) const;
    bool RunPass(WaitKind phase, bool untilOnly);
    void Resume(Entry& entry);
    void Finish(Entry& entry, bool cancelled);
    void Compact();

    std::vector<std::unique_ptr<Entry>> _entries;
};

}  // namespace Engine
