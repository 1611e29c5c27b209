// The native stack of threads: how much of the calling thread's stack is left, and work run on a thread
// with a stack of a chosen size.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace Engine {

// The calling thread's native stack: its whole size and the part still free below the caller's frame.
// Both are 0 when the system does not tell.
struct StackRoom {
    size_t size = 0;
    size_t free = 0;
};
StackRoom CurrentStackRoom();

// Runs `work` on a new thread whose stack is `bytes` large (std::thread cannot choose it) and waits for it
// to end; an exception `work` throws is rethrown here. False, with the reason in `error` and `work` not
// run, when the system cannot make such a thread.
bool RunOnStack(size_t bytes, const std::function<void()>& work, std::string& error);

}  // namespace Engine
