// SG::Pool over plain scene objects: sizes, growth by kind, taking back, copies destroyed elsewhere,
// clearing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/World.h"
#include "resources/Pool.h"

namespace {

using Engine::GameObject;
using SG::Pool;
using SG::PoolInflationType;

class PoolTest : public ::testing::Test {
protected:
    Engine::World world;
    GameObject& registryRoot = GameObject::Create("ResourceManager");
    GameObject& source = MakeSource();

    static GameObject& MakeSource() {
        GameObject& cell = GameObject::Create("Cell");
        GameObject::Create("Label", &cell);
        return cell;
    }
    std::unique_ptr<Pool> Make(int size, PoolInflationType type) {
        return std::make_unique<Pool>("cell.prefab", source, registryRoot, size, type);
    }
};

TEST_F(PoolTest, ANewPoolHoldsOneCopyAndAtLeastOneMoreUnderItsContainer) {
    struct Case {
        int size, copies;
    };
    for (Case c : {Case{0, 2}, Case{1, 2}, Case{5, 6}, Case{-3, 2}}) {
        auto pool = Make(c.size, PoolInflationType::DOUBLE);
        EXPECT_EQ(pool->Count(), c.copies) << c.size;
        ASSERT_NE(pool->root(), nullptr);
        EXPECT_EQ(pool->root()->name(), "Pool: cell.prefab");
        EXPECT_EQ(pool->root()->parent(), &registryRoot);
        ASSERT_EQ(pool->root()->children().size(), static_cast<size_t>(c.copies));
        for (GameObject* copy : pool->root()->children()) {
            EXPECT_EQ(copy->name(), "cell.prefab");
            EXPECT_FALSE(copy->activeSelf());
            ASSERT_EQ(copy->children().size(), 1u);  // a whole copy of the source
            EXPECT_EQ(copy->children()[0]->name(), "Label");
        }
        pool->Clear();
    }
    EXPECT_EQ(source.name(), "Cell");  // the source is copied, never taken in
}

TEST_F(PoolTest, IncrementGrowsByOneWheneverOneCopyIsLeft) {
    auto pool = Make(1, PoolInflationType::INCREMENT);
    std::vector<int> countsAfter;
    for (int i = 0; i < 4; ++i) {
        GameObject* copy = pool->Pop(true);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->activeSelf());
        EXPECT_EQ(copy->parent(), pool->root());  // the caller moves it where it needs it
        countsAfter.push_back(pool->Count());
    }
    // 2 -> 1 (no growth), then each take finds one left: 1 + 1 - 1.
    EXPECT_EQ(countsAfter, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(pool->inUsed(), 4);
}

TEST_F(PoolTest, DoubleGrowsByTheCopiesInThePoolAndHandedOut) {
    auto pool = Make(3, PoolInflationType::DOUBLE);  // 4 copies
    for (int i = 0; i < 3; ++i) ASSERT_NE(pool->Pop(false), nullptr);
    ASSERT_EQ(pool->Count(), 1);
    ASSERT_EQ(pool->inUsed(), 3);
    GameObject* next = pool->Pop(false);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->activeSelf());  // autoActive false
    // Grew by 1 + 3 = 4 to five copies, then handed one out.
    EXPECT_EQ(pool->Count(), 4);
    EXPECT_EQ(pool->inUsed(), 4);
}

TEST_F(PoolTest, PushTakesBackItsOwnCopiesOnceAndIgnoresRenamedOnes) {
    auto pool = Make(2, PoolInflationType::INCREMENT);  // 3 copies
    GameObject* a = pool->Pop(true);
    GameObject* b = pool->Pop(true);
    a->SetParent(nullptr);
    b->SetName("renamed");
    pool->Push(*b);
    EXPECT_EQ(pool->Count(), 1);
    EXPECT_EQ(pool->inUsed(), 2);
    pool->Push(*a);
    EXPECT_EQ(pool->Count(), 2);
    EXPECT_EQ(pool->inUsed(), 1);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->parent(), pool->root());
    pool->Push(*a);  // already in the pool
    EXPECT_EQ(pool->Count(), 2);
    EXPECT_EQ(pool->inUsed(), 1);
    // The copy taken back is handed out again before the older ones.
    EXPECT_EQ(pool->Pop(true), a);
}

TEST_F(PoolTest, CopiesDestroyedElsewhereAreNeverHandedOutOrCopied) {
    auto pool = Make(3, PoolInflationType::INCREMENT);  // 4 copies
    std::vector<Engine::Ref<GameObject>> inPool;
    for (GameObject* copy : pool->root()->children()) inPool.emplace_back(copy);
    // The top copy destroyed at once, one below it scheduled for the end of the frame.
    Engine::Object::DestroyImmediate(inPool[3].get());
    Engine::Object::Destroy(inPool[1].get());
    EXPECT_EQ(pool->Count(), 2);
    GameObject* first = pool->Pop(true);
    EXPECT_EQ(first, inPool[2].get());
    // One left (inPool[0]): the pool grows from it, not from a dying copy, then hands one out.
    GameObject* second = pool->Pop(true);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, inPool[1].get());
    world.Step(0.016);
    EXPECT_FALSE(inPool[1]);
    EXPECT_EQ(pool->Count(), 1);
    EXPECT_EQ(pool->root()->children().size(), 3u);  // the remaining copy and the two handed out
}

TEST_F(PoolTest, APoolWhoseCopiesAreAllDestroyedHandsOutNothing) {
    auto pool = Make(1, PoolInflationType::DOUBLE);
    std::vector<GameObject*> copies = pool->root()->children();
    for (GameObject* copy : copies) Engine::Object::DestroyImmediate(copy);
    EXPECT_EQ(pool->Pop(true), nullptr);
    EXPECT_EQ(pool->inUsed(), 0);
    Engine::Object::DestroyImmediate(pool->root());
    EXPECT_FALSE(pool->alive());
    EXPECT_EQ(pool->Pop(true), nullptr);
    GameObject& stray = GameObject::Create("cell.prefab");
    pool->Push(stray);  // no container: nothing to take it into
    EXPECT_EQ(stray.parent(), nullptr);
}

TEST_F(PoolTest, ClearDestroysThePooledCopiesAndLeavesHandedOutOnesAlive) {
    auto pool = Make(2, PoolInflationType::INCREMENT);
    Engine::Ref<GameObject> kept = pool->Pop(true);  // still under the container
    Engine::Ref<GameObject> moved = pool->Pop(true);
    moved->SetParent(nullptr);
    Engine::Ref<GameObject> pooled = pool->root()->children()[0];
    ASSERT_NE(pooled.get(), kept.get());
    pool->Clear();
    EXPECT_FALSE(pool->alive());
    EXPECT_FALSE(pooled);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->parent(), &registryRoot);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->parent(), nullptr);
}

}  // namespace
