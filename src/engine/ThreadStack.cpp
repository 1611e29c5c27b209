// Native stack bounds from the thread's attributes, and threads made with pthread attributes.
#include "engine/ThreadStack.h"

#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <exception>

namespace Engine {
namespace {

struct Bounds {
    bool probed = false;
    uintptr_t low = 0;  // the lowest usable address; stacks grow down towards it
    size_t size = 0;
};

// Read once per thread: for the main thread the system reads its memory map to tell.
const Bounds& ThisThread() {
    static thread_local Bounds bounds;
    if (bounds.probed) return bounds;
    bounds.probed = true;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return bounds;
    void* addr = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
        bounds.low = reinterpret_cast<uintptr_t>(addr);
        bounds.size = size;
    }
    pthread_attr_destroy(&attr);
    return bounds;
}

struct Job {
    const std::function<void()>* work;
    std::exception_ptr error;
};

void* RunJob(void* arg) {
    auto* job = static_cast<Job*>(arg);
    try {
        (*job->work)();
    } catch (...) {
        job->error = std::current_exception();
    }
    return nullptr;
}

}  // namespace

StackRoom CurrentStackRoom() {
    const Bounds& b = ThisThread();
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (b.size == 0 || here < b.low || here - b.low > b.size) return {};
    return {b.size, here - b.low};
}

bool RunOnStack(size_t bytes, const std::function<void()>& work, std::string& error) {
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc == 0) {
        rc = pthread_attr_setstacksize(&attr, bytes);
        Job job{&work, nullptr};
        pthread_t thread;
        if (rc == 0) rc = pthread_create(&thread, &attr, RunJob, &job);
        pthread_attr_destroy(&attr);
        if (rc == 0) {
            pthread_join(thread, nullptr);
            if (job.error) std::rethrow_exception(job.error);
            return true;
        }
    }
    error = std::strerror(rc);
    return false;
}

}  // namespace Engine
