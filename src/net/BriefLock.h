// Net::BriefLock: a mutex for critical sections of a few instructions, shared between threads that hand
// work to each other. It spins briefly before it sleeps: the holder is about to let go, and putting the
// waiter to sleep (and waking it again, a system call and often a processor wake-up) costs far more than
// the wait itself.
#pragma once

#include <mutex>

namespace Net {

class BriefLock {
public:
    void lock() {
        for (int i = 0; i < kSpins; ++i) {
            if (_mutex.try_lock()) return;
            Relax();
        }
        _mutex.lock();
    }
    bool try_lock() { return _mutex.try_lock(); }
    void unlock() { _mutex.unlock(); }

private:
    static constexpr int kSpins = 200;

    static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
        asm volatile("yield");
#endif
    }

    std::mutex _mutex;
};

}  // namespace Net
