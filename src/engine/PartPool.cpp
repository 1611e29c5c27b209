// The part pool: homes and size-class blocks over one reserved address range, committed in huge-page chunks.
#include "engine/PartPool.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "engine/MainThread.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANTRA_PART_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VANTRA_PART_POOL 0
#endif
#endif
#ifndef VANTRA_PART_POOL
#define VANTRA_PART_POOL 1
#endif

namespace Engine {
namespace {

constexpr size_t kClasses = PartPool::kLargest / PartPool::kGranule;
// Committed a huge page at a time; a region is only address space until then. A scene that outgrows a
// region gets plain heap blocks.
constexpr size_t kChunk = PartPool::kChunk;
constexpr size_t kHomesPerChunk = kChunk / PartPool::kHome;
constexpr size_t kRegion = size_t{4} << 30;

struct FreeBlock {
    FreeBlock* next;
    size_t sizeClass;  // read only by the main thread taking back blocks freed elsewhere
};

// At the start of each home (a block finds its home from its address: homes lie at fixed places in chunks).
struct HomeHeader {
    uint32_t live;  // blocks carved from it and not yet freed
    uint32_t used;  // bytes carved, header included
};
// Blocks start one granule in, so they are aligned as blocks of the classes are.
constexpr uint32_t kHeaderBytes = PartPool::kGranule;
static_assert(sizeof(HomeHeader) <= kHeaderBytes);

size_t ClassOf(size_t bytes) {
    return (bytes - 1) / PartPool::kGranule;
}

struct Region {
    char* bump = nullptr;
    char* committed = nullptr;
    char* end = nullptr;
    // `bytes` from the region, committing a chunk when the last one is used up; null when the region is.
    void* Take(size_t bytes) {
        if (bump + bytes > committed) {
            if (committed + kChunk > end) return nullptr;
            if (mprotect(committed, kChunk, PROT_READ | PROT_WRITE) != 0) return nullptr;
            madvise(committed, kChunk, MADV_HUGEPAGE);  // a hint: without it the chunk is small pages
            // The rest of the last chunk is left unused: a block never straddles two commits.
            bump = committed;
            committed += kChunk;
        }
        void* block = bump;
        bump += bytes;
        return block;
    }
};

struct Pool {
    std::atomic<char*> base{nullptr};  // set once; Owns reads it from any thread
    bool refused = false;
    Region homes;                // [base, base + kRegion)
    Region classes;              // [base + kRegion, base + 2 * kRegion)
    HomeHeader* home = nullptr;  // the home blocks are carved from now
    // Free homes by index, one bit each: the lowest is reused first, so the objects made after a teardown
    // lie in address order as those of a fresh scene do (a scan in creation order walks memory forwards,
    // which the processor's own prefetching follows), and a scene stays packed at the start of the region.
    std::vector<uint64_t> freeHomes;
    size_t lowestFreeWord = 0;  // no free home below this word
    FreeBlock* lists[kClasses] = {};
    std::atomic<FreeBlock*> remote{nullptr};  // blocks freed on other threads
};
// Never destroyed: blocks are freed up to the process's end.
constinit Pool g_pool;

bool Reserve() {
    if (g_pool.refused) return false;
    void* range =
        mmap(nullptr, 2 * kRegion + kChunk, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) {
        g_pool.refused = true;
        return false;
    }
    // Chunks start on huge-page boundaries, so each can be one huge page.
    auto aligned = (reinterpret_cast<uintptr_t>(range) + kChunk - 1) & ~(kChunk - 1);
    char* base = reinterpret_cast<char*>(aligned);
    g_pool.homes = {base, base, base + kRegion};
    g_pool.classes = {base + kRegion, base + kRegion, base + 2 * kRegion};
    g_pool.base.store(base, std::memory_order_release);
    return true;
}

bool InHomes(const char* p, const char* base) {
    return p < base + kRegion;
}

HomeHeader* HomeOf(void* block) {
    return static_cast<HomeHeader*>(const_cast<void*>(PartPool::HomeOf(block)));
}

// The next home of the homes region, at its fixed place in a chunk.
[[maybe_unused]] HomeHeader* TakeHome() {
    Region& r = g_pool.homes;
    bool chunkFull = r.bump != r.committed &&
                     r.bump + PartPool::kHome > r.committed - kChunk + kHomesPerChunk * PartPool::kHome;
    if (chunkFull) r.bump = r.committed;  // the next home starts the next chunk
    return static_cast<HomeHeader*>(r.Take(PartPool::kHome));
}

size_t IndexOfHome(const HomeHeader* home) {
    size_t offset = static_cast<size_t>(reinterpret_cast<const char*>(home) -
                                        g_pool.base.load(std::memory_order_relaxed));
    return offset / kChunk * kHomesPerChunk + offset % kChunk / PartPool::kHome;
}
HomeHeader* HomeAt(size_t index) {
    char* base = g_pool.base.load(std::memory_order_relaxed);
    return reinterpret_cast<HomeHeader*>(base + index / kHomesPerChunk * kChunk +
                                         index % kHomesPerChunk * PartPool::kHome);
}

// A home whose blocks are all freed goes back whole, so a home is only ever reused from its start.
void ReleaseHomeBlock(void* block) {
    HomeHeader* home = HomeOf(block);
    if (--home->live > 0) return;
    if (home == g_pool.home) {
        home->used = kHeaderBytes;
        return;
    }
    size_t index = IndexOfHome(home);
    size_t word = index / 64;
    if (word >= g_pool.freeHomes.size()) g_pool.freeHomes.resize(word + 1);
    g_pool.freeHomes[word] |= uint64_t{1} << (index % 64);
    if (word < g_pool.lowestFreeWord) g_pool.lowestFreeWord = word;
}

// The free home of the lowest address, taken; null when none is.
[[maybe_unused]] HomeHeader* TakeFreeHome() {
    auto& bits = g_pool.freeHomes;
    for (size_t w = g_pool.lowestFreeWord; w < bits.size(); ++w) {
        if (!bits[w]) continue;
        unsigned bit = static_cast<unsigned>(__builtin_ctzll(bits[w]));
        bits[w] &= bits[w] - 1;
        g_pool.lowestFreeWord = w;
        return HomeAt(w * 64 + bit);
    }
    g_pool.lowestFreeWord = bits.size();
    return nullptr;
}

void FreeOnMain(void* block, size_t sizeClass) {
    if (InHomes(static_cast<const char*>(block), g_pool.base.load(std::memory_order_relaxed))) {
        ReleaseHomeBlock(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = g_pool.lists[sizeClass];
    g_pool.lists[sizeClass] = b;
}

void TakeBackRemote() {
    FreeBlock* b = g_pool.remote.exchange(nullptr, std::memory_order_acquire);
    while (b) {
        FreeBlock* next = b->next;
        FreeOnMain(b, b->sizeClass);
        b = next;
    }
}

[[maybe_unused]] void* AllocateOnMain(size_t bytes) {
    size_t c = ClassOf(bytes);
    size_t rounded = (c + 1) * PartPool::kGranule;
    if (HomeHeader* home = g_pool.home; home && home->used + rounded <= PartPool::kHome) {
        void* block = reinterpret_cast<char*>(home) + home->used;
        home->used += static_cast<uint32_t>(rounded);
        ++home->live;
        return block;
    }
    if (!g_pool.lists[c] && g_pool.remote.load(std::memory_order_relaxed)) TakeBackRemote();
    if (FreeBlock* b = g_pool.lists[c]) {
        g_pool.lists[c] = b->next;
        return b;
    }
    if (!g_pool.base.load(std::memory_order_relaxed) && !Reserve()) return nullptr;
    return g_pool.classes.Take(rounded);
}

}  // namespace

bool PartPool::Pooled() {
#if VANTRA_PART_POOL
    return !g_pool.refused;
#else
    return false;
#endif
}

bool PartPool::Owns(const void* block) {
    const char* base = g_pool.base.load(std::memory_order_acquire);
    auto p = static_cast<const char*>(block);
    return base && p >= base && p < base + 2 * kRegion;
}

size_t PartPool::HomeUsed(const void* home) {
    return static_cast<const HomeHeader*>(home)->used;
}

bool PartPool::InHome(const void* block) {
    const char* base = g_pool.base.load(std::memory_order_acquire);
    auto p = static_cast<const char*>(block);
    return base && p >= base && InHomes(p, base);
}

void PartPool::NewHome() {
#if VANTRA_PART_POOL
    if (!MainThread::IsCurrent()) return;
    // Small objects share a home: a new one starts only once the current one is half used.
    if (g_pool.home && g_pool.home->used <= kHome / 2) return;
    if (g_pool.remote.load(std::memory_order_relaxed)) TakeBackRemote();
    HomeHeader* home = TakeFreeHome();
    if (!home) {
        if (!g_pool.base.load(std::memory_order_relaxed) && !Reserve()) return;
        home = TakeHome();
        if (!home) {
            g_pool.home = nullptr;  // the region is used up: blocks come from the size classes
            return;
        }
    }
    // The home left behind is freed with its last block (it has one at least, or it would be reused here).
    home->live = 0;
    home->used = kHeaderBytes;
    g_pool.home = home;
#endif
}

void* PartPool::Allocate(size_t bytes) {
#if VANTRA_PART_POOL
    if (bytes > 0 && bytes <= kLargest && MainThread::IsCurrent())
        if (void* block = AllocateOnMain(bytes)) return block;
#endif
    return ::operator new(bytes);
}

void PartPool::Free(void* block, size_t bytes) noexcept {
    if (!block) return;
    if (!Owns(block)) {
        ::operator delete(block);
        return;
    }
    size_t c = ClassOf(bytes);
    if (MainThread::IsCurrent()) {
        FreeOnMain(block, c);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->sizeClass = c;
    b->next = g_pool.remote.load(std::memory_order_relaxed);
    while (!g_pool.remote.compare_exchange_weak(b->next, b, std::memory_order_release,
                                                std::memory_order_relaxed)) {
    }
}

}  // namespace Engine
