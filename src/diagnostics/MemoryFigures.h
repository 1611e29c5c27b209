// The memory figures the overlay shows: the Lua heap and the process heap's bytes in use and free.
#pragma once

#include <cstdint>
#include <functional>

struct MemoryFigures {
    uint64_t luaHeapBytes = 0;    // the Lua state's heap, as its collector counts it
    uint64_t heapInUseBytes = 0;  // the process heap: bytes handed out
    uint64_t heapFreeBytes = 0;   // the process heap: bytes held from the system but free
};

// The figures now: the Lua state of the scripts (none: 0) and the allocator's own count (mallinfo2).
MemoryFigures ReadMemoryFigures();

// Where the overlay reads its figures; tests put their own in place (nullptr: the real ones).
using MemoryFiguresSource = std::function<MemoryFigures()>;
void SetMemoryFiguresSource(MemoryFiguresSource source);
MemoryFigures CurrentMemoryFigures();
