// The part pool: blocks of every class, reuse of freed blocks and of whole homes, blocks crossing threads,
// and objects laid out with their parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "engine/GameObject.h"
#include "engine/PartPool.h"
#include "engine/World.h"

using namespace Engine;

namespace {

#define SKIP_UNLESS_POOLED() \
    if (!PartPool::Pooled()) GTEST_SKIP() << "plain heap blocks in this build (a sanitizer is on)"

// Fills the current home past half, so the next NewHome starts another.
std::vector<void*> FillHome() {
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i) blocks.push_back(PartPool::Allocate(PartPool::kHome / 4));
    return blocks;
}

struct Sized {
    size_t bytes;
    bool pooled;
};

TEST(PartPool, BlocksOfEverySizeAreAlignedDistinctAndWritable) {
    const Sized cases[] = {{1, true},   {15, true},  {16, true},  {17, true},   {100, true},
                           {208, true}, {511, true}, {512, true}, {513, false}, {4096, false}};
    for (bool inHome : {false, true}) {
        if (inHome) PartPool::NewHome();
        for (const Sized& c : cases) {
            SCOPED_TRACE(c.bytes);
            void* a = PartPool::Allocate(c.bytes);
            void* b = PartPool::Allocate(c.bytes);
            ASSERT_NE(a, b);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
            std::memset(a, 0xAB, c.bytes);
            std::memset(b, 0xCD, c.bytes);
            EXPECT_EQ(static_cast<unsigned char*>(a)[c.bytes - 1], 0xAB);  // b does not overlap a
            if (PartPool::Pooled()) {
                EXPECT_EQ(PartPool::Owns(a), c.pooled);
            }
            PartPool::Free(a, c.bytes);
            PartPool::Free(b, c.bytes);
        }
    }
}

TEST(PartPool, FreedBlockIsReusedByItsClassOnly) {
    SKIP_UNLESS_POOLED();
    auto keep = FillHome();  // the current home is too full for what follows: blocks come from the classes
    std::vector<void*> filler;
    for (int i = 0; i < 4; ++i) filler.push_back(PartPool::Allocate(300));
    void* block = PartPool::Allocate(300);
    ASSERT_FALSE(PartPool::InHome(block));
    PartPool::Free(block, 300);
    void* other = PartPool::Allocate(200);  // another class
    EXPECT_NE(other, block);
    EXPECT_EQ(PartPool::Allocate(290), block);  // same class (288..304 round to 304)
    PartPool::Free(block, 290);
    PartPool::Free(other, 200);
    for (void* f : filler) PartPool::Free(f, 300);
    for (void* k : keep) PartPool::Free(k, PartPool::kHome / 4);
}

TEST(PartPool, HomeIsReusedOnlyWholeAndLowestFirst) {
    SKIP_UNLESS_POOLED();
    constexpr size_t kQuarter = PartPool::kHome / 4;
    auto old = FillHome();
    PartPool::NewHome();
    auto first = FillHome();
    PartPool::NewHome();
    auto second = FillHome();
    PartPool::NewHome();
    auto third = FillHome();
    const void* firstHome = PartPool::HomeOf(first[0]);
    const void* secondHome = PartPool::HomeOf(second[0]);
    ASSERT_NE(firstHome, secondHome);
    for (void* b : first) EXPECT_EQ(PartPool::HomeOf(b), firstHome);

    // One block still live keeps its home: the next home is another.
    PartPool::Free(first[0], kQuarter);
    PartPool::Free(first[1], kQuarter);
    PartPool::NewHome();
    auto fourth = FillHome();
    EXPECT_NE(PartPool::HomeOf(fourth[0]), firstHome);

    // Both freed whole: homes come back lowest address first (other tests' free homes may come before),
    // each from its start.
    PartPool::Free(first[2], kQuarter);
    for (void* b : second) PartPool::Free(b, kQuarter);
    const void* lower = std::min(firstHome, secondHome, std::less<>());
    const void* higher = std::max(firstHome, secondHome, std::less<>());
    std::vector<std::vector<void*>> taken;
    bool sawLower = false, sawHigher = false;
    for (int i = 0; i < 100000 && !sawHigher; ++i) {
        PartPool::NewHome();
        taken.push_back(FillHome());
        const void* home = PartPool::HomeOf(taken.back()[0]);
        if (home == lower) {
            sawLower = true;
            EXPECT_EQ(taken.back()[0], static_cast<const char*>(lower) + PartPool::kGranule);
        }
        if (home == higher) {
            sawHigher = true;
            EXPECT_TRUE(sawLower) << "the higher home came back before the lower one";
        }
    }
    EXPECT_TRUE(sawHigher);
    for (auto& blocks : taken)
        for (void* b : blocks) PartPool::Free(b, kQuarter);
    for (auto* blocks : {&old, &third, &fourth})
        for (void* b : *blocks) PartPool::Free(b, kQuarter);
}

TEST(PartPool, BlocksCrossThreadsSafely) {
    // Made on the main thread, freed on another (a loader thread releasing what it was handed) while the main
    // thread goes on allocating; and made on another thread (plain heap blocks), freed on the main thread.
    std::vector<void*> fromMain;
    for (int i = 0; i < 2000; ++i) fromMain.push_back(PartPool::Allocate(48 + (i % 5) * 16));
    std::vector<void*> fromWorker(2000);
    std::thread worker([&] {
        for (size_t i = 0; i < fromMain.size(); ++i) PartPool::Free(fromMain[i], 48 + (i % 5) * 16);
        for (size_t i = 0; i < fromWorker.size(); ++i) {
            fromWorker[i] = PartPool::Allocate(64);
            EXPECT_FALSE(PartPool::Owns(fromWorker[i]));
        }
    });
    std::vector<void*> meanwhile;
    for (int i = 0; i < 2000; ++i) meanwhile.push_back(PartPool::Allocate(48 + (i % 5) * 16));
    worker.join();
    for (void* b : fromWorker) PartPool::Free(b, 64);
    // The blocks the worker freed come back to the main thread's classes, each once.
    std::vector<void*> again;
    for (int i = 0; i < 4000; ++i) again.push_back(PartPool::Allocate(48 + (i % 5) * 16));
    std::vector<void*> all = meanwhile;
    all.insert(all.end(), again.begin(), again.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    if (PartPool::Pooled()) {
        std::sort(fromMain.begin(), fromMain.end());
        size_t reused = 0;
        for (void* b : all) reused += std::binary_search(fromMain.begin(), fromMain.end(), b);
        EXPECT_GT(reused, 0u);
    }
    for (size_t i = 0; i < meanwhile.size(); ++i) PartPool::Free(meanwhile[i], 48 + (i % 5) * 16);
    for (size_t i = 0; i < again.size(); ++i) PartPool::Free(again[i], 48 + (i % 5) * 16);
}

struct Small : Component {
    int value = 0;
    std::string TypeName() const override { return "Small"; }
};
struct alignas(64) Wide : Component {
    char bytes[64] = {};
    std::string TypeName() const override { return "Wide"; }
};

TEST(PartPool, ObjectLiesInOneHomeWithItsParts) {
    SKIP_UNLESS_POOLED();
    World world;
    auto keep = FillHome();
    GameObject& go = GameObject::Create("Object");
    auto& small = go.AddComponent<Small>();
    ASSERT_TRUE(PartPool::InHome(&go));
    const void* home = PartPool::HomeOf(&go);
    EXPECT_EQ(PartPool::HomeOf(&go.transform()), home);
    EXPECT_EQ(PartPool::HomeOf(&small), home);
    EXPECT_EQ(PartPool::HomeOf(go.components().data()), home);
    // An over-aligned component gets a plain aligned block.
    auto& wide = go.AddComponent<Wide>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&wide) % 64, 0u);
    EXPECT_FALSE(PartPool::Owns(&wide));
    Object::DestroyImmediate(&go);
    for (void* b : keep) PartPool::Free(b, PartPool::kHome / 4);
}

}  // namespace
