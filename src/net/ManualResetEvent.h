// ManualResetEvent: stays signalled once set, until reset; waiters block while it is unsignalled.
#pragma once

#include <condition_variable>
#include <mutex>

namespace Net {

// One flag under a mutex carries the state; Set wakes all waiters, and WaitOne leaves the flag
// raised, so later waits pass until Reset.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool signalled = false) : _signalled(signalled) {}

    void Set() {
        {
            std::lock_guard lock(_lock);
            _signalled = true;
        }
        _changed.notify_all();
    }
    void Reset() {
        std::lock_guard lock(_lock);
        _signalled = false;
    }
    void WaitOne() {
        std::unique_lock lock(_lock);
        // The flag is tested before sleeping and after each wake-up, so spurious wake-ups do not
        // end the wait.
        _changed.wait(lock, [&] { return _signalled; });
    }
    bool IsSet() const {
        std::lock_guard lock(_lock);
        return _signalled;
    }

private:
    mutable std::mutex _lock;
    std::condition_variable _changed;
    bool _signalled;
};

}  // namespace Net
