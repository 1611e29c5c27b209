// Which thread is the main thread: the one that owns the scene, the Lua state and all scripts.
#pragma once

namespace Engine {

class MainThread {
public:
    // Marks the calling thread as the main thread (the host does this once at start).
    static void Claim();
    static bool IsCurrent();
};

}  // namespace Engine
