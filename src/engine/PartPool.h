// Memory for the parts of scene objects (objects, components, their component lists, task frames and states).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace Engine {

// Blocks of up to kLargest bytes for the main thread, from one reserved address range committed in chunks on
// huge pages where the system grants them. Each object made starts a home (kHome bytes)
// from which it and the parts asked for after it are carved while room is left: its transform, its
// components, their component list, the tasks they start. Its teardown then reads one home in one round trip
// instead of blocks all over the heap, whatever was freed before. A home is reused only whole, once all its
// blocks are freed, so it never mixes the parts of two objects made at different times. Blocks that do not
// fit come from size-class lists (kGranule apart); a freed one touches nothing but itself and the next of its
// class reuses it. Other threads get plain heap blocks, and a pool block freed on another thread waits in a
// lock-free list until the main thread takes it back. Built with a sanitizer, every block is a plain heap
// block, so lifetime faults are found as before.
class PartPool {
public:
    static constexpr size_t kGranule = 16;
    static constexpr size_t kLargest = 512;
    // Seventeen cache lines: homes a power of two apart would put every object's first line (and every
    // transform's, ...) in the same few cache sets, and a frame over all objects would thrash them.
    static constexpr size_t kHome = 17 * 64;
    // Homes fill each huge-page chunk from its start; its tail is unused.
    static constexpr size_t kChunk = size_t{2} << 20;

    // Blocks asked for next on this thread go to a new home (the world calls it for each object it makes).
    static void NewHome();
    static void* Allocate(size_t bytes);
    // `bytes` as given to Allocate.
    static void Free(void* block, size_t bytes) noexcept;
    // Whether blocks come from the pool at all (not in sanitizer builds, nor where the range was refused).
    static bool Pooled();
    // Whether the block is a pool block (else a plain heap block), and whether it was carved from a home.
    static bool Owns(const void* block);
    static bool InHome(const void* block);
    // Asks for every line of the block's home, if it is in one; reads nothing, so it may come before any
    // read of the block.
    static void PrefetchHome(const void* block) {
        if (!InHome(block)) return;
        const char* home = static_cast<const char*>(HomeOf(block));
        for (size_t offset = 0; offset < kHome; offset += 64) __builtin_prefetch(home + offset, 1);
    }
    // Bytes of a home carved so far (its header included).
    static size_t HomeUsed(const void* home);
    static const void* HomeOf(const void* block) {
        auto p = reinterpret_cast<uintptr_t>(block);
        uintptr_t chunk = p & ~uintptr_t{kChunk - 1};
        return reinterpret_cast<const void*>(chunk + (p - chunk) / kHome * kHome);
    }
};

// An allocator over the pool, for the containers and shared states of object parts.
template <class T>
struct PartAllocator {
    using value_type = T;
    PartAllocator() noexcept = default;
    template <class U>
    PartAllocator(const PartAllocator<U>&) noexcept {}
    static_assert(alignof(T) <= PartPool::kGranule, "pool blocks are aligned to the granule only");
    T* allocate(size_t n) { return static_cast<T*>(PartPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { PartPool::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PartAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace Engine
