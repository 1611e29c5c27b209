// SG::ResourceManager over the resource manager's "pool" loader: pools from templates loaded at once or
// asynchronously, taking and collecting copies, clearing, and the argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "net/Errors.h"
#include "resources/ManagerFixture.h"
#include "resources/ResourceManager.h"

namespace {

using Engine::GameObject;
using SG::PoolInflationType;

// Checks the pool registry, which builds pools from templates loaded under the owner class "pool"
// and hands out and takes back their copies. Most tests use a registry of their own on top of the
// manager fixture, whose table already lists this template. The last test uses the process-wide
// registry, since the manager's release calls clear that one. Clearing drops pools, templates and
// pending loads together, while copies already handed out live on until they are collected. Async
// calls need world steps before their callbacks run, unless the pool already exists.
constexpr const char* kCell = "cell.template";

class PoolRegistryTest : public ResTest::ManagerTest {
protected:
    SG::ResourceManager pools;

    // Compares whole lines. The spelling matters: a failed InitPool logs "InitPoo-l failed", a
    // failed InitPoolAsync "InitPool failed", so the two paths are counted apart.
    int ErrorCount(const std::string& line) const {
        return static_cast<int>(std::count(errors.begin(), errors.end(), line));
    }
    // Adds a bundle holding a template of that name to the table the kit reads.
    void PublishTemplate(const std::string& name, const std::string& objectName = "Late") {
        Engine::AssetBundleWriter w;
        // The object name is pasted into the JSON unescaped, so it must not contain quotes or
        // backslashes.
        w.AddObjectTemplate(name, R"({"object":{"name":")" + objectName + R"("}})");
        // The file name is fixed, so a second call in one test would overwrite the bundle with
        // only its own template.
        ResTest::WriteFile(stream() / "late.ab", w.ToBytes());
        table.Add(name, "late.ab");
        // The catalog works from a parsed copy of the table, so the new entry is not seen until it
        // is configured again.
        ConfigureShared();
    }
};

TEST_F(PoolRegistryTest, InitPoolBuildsTheTemplatesPoolUnderAnInactiveContainerThatSurvivesSceneLoads) {
    ASSERT_TRUE(pools.InitPool(kCell, 5));
    EXPECT_TRUE(pools.IsPoolExist(kCell));
    EXPECT_TRUE(pools.WasPooled(kCell));
    EXPECT_TRUE(mgr->HasLoader("pool"));  // the template is held under the owner class "pool"
    GameObject* root = pools.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "ResourceManager");
    EXPECT_FALSE(root->activeSelf());
    EXPECT_TRUE(root->survivesSceneLoad());
    SG::Pool* pool = pools.FindPool(kCell);
    ASSERT_NE(pool, nullptr);
    // A pool makes one copy and then as many as asked for: 1 + 5 = 6.
    EXPECT_EQ(pool->Count(), 6);
    EXPECT_EQ(pool->type(), PoolInflationType::DOUBLE);
    EXPECT_EQ(pool->root()->parent(), root);
    // A second call keeps the pool; it only marks the name to survive ClearPool.
    EXPECT_TRUE(pools.InitPool(kCell, 1, PoolInflationType::INCREMENT, true));
    EXPECT_EQ(pools.FindPool(kCell), pool);
    // The second call asked for INCREMENT with size 1. Both are ignored because the pool exists.
    EXPECT_EQ(pool->type(), PoolInflationType::DOUBLE);
}

TEST_F(PoolRegistryTest, AMissingTemplateFailsInitPoolAndGivesNoCopy) {
    EXPECT_FALSE(pools.InitPool("missing.template", 3));
    EXPECT_EQ(ErrorCount("InitPoo-l failed, cause cannot find prefab :missing.template"), 1);
    EXPECT_FALSE(pools.IsPoolExist("missing.template"));
    // A failed build must not record the name, or Collect would later treat objects of that name
    // as copies of a pool.
    EXPECT_FALSE(pools.WasPooled("missing.template"));
    // Without autoCreate no build is tried and no line is logged. Only the next call, which asks
    // for a pool of 4, brings the error count from 1 to 2.
    EXPECT_EQ(pools.GetObjectFromPool("missing.template"), nullptr);
    EXPECT_EQ(pools.GetObjectFromPool("missing.template", true, 4), nullptr);
    EXPECT_EQ(ErrorCount("InitPoo-l failed, cause cannot find prefab :missing.template"), 2);
}

TEST_F(PoolRegistryTest, GetObjectFromPoolMakesAnIncrementPoolWhenAskedTo) {
    EXPECT_EQ(pools.GetObjectFromPool(kCell), nullptr);  // autoCreate 0: no pool, nothing made
    EXPECT_FALSE(pools.IsPoolExist(kCell));
    // false leaves the copy inactive, and 3 is the size of the pool to build when there is none.
    GameObject* copy = pools.GetObjectFromPool(kCell, false, 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), kCell);
    EXPECT_FALSE(copy->activeSelf());
    ASSERT_EQ(copy->children().size(), 1u);
    EXPECT_EQ(copy->children()[0]->name(), "Label");
    SG::Pool* pool = pools.FindPool(kCell);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->type(), PoolInflationType::INCREMENT);
    EXPECT_EQ(pool->Count(), 3);  // 1 + 3, one handed out
    // With the pool built, the default arguments are enough, and by default the copy comes out
    // active.
    EXPECT_TRUE(pools.GetObjectFromPool(kCell)->activeSelf());
}

TEST_F(PoolRegistryTest, CollectTakesCopiesBackAndLeavesNamesNeverPooledAlone) {
    ASSERT_TRUE(pools.InitIncreamentPool(kCell, 2));
    GameObject& list = GameObject::Create("List");
    GameObject* copy = pools.GetObjectFromPool(kCell);
    copy->SetParent(&list);
    EXPECT_TRUE(pools.Collect(copy));
    EXPECT_EQ(copy->parent(), pools.FindPool(kCell)->root());
    EXPECT_FALSE(copy->activeSelf());
    // The pool began with 1 + 2 = 3 copies, had 2 while one was out, and is back at 3.
    EXPECT_EQ(pools.FindPool(kCell)->Count(), 3);

    GameObject& stranger = GameObject::Create("stranger", &list);
    // No pool ever had this name, so the call returns false and leaves parent, activation and
    // lifetime as they were.
    EXPECT_FALSE(pools.Collect(&stranger));
    EXPECT_EQ(stranger.parent(), &list);
    EXPECT_TRUE(stranger.activeSelf());
    EXPECT_FALSE(stranger.destroyRequested());
}

TEST_F(PoolRegistryTest, CollectOfATransformResetsScaleActivationAndParentFirst) {
    ASSERT_TRUE(pools.InitIncreamentPool(kCell, 2));
    GameObject& list = GameObject::Create("List");
    GameObject* copy = pools.GetObjectFromPool(kCell);
    copy->SetParent(&list);
    // Three different values, so an axis that is not reset shows up on its own.
    copy->transform().SetLocalScale({2, 3, 4});
    EXPECT_TRUE(pools.Collect(&copy->transform()));
    EXPECT_EQ(copy->transform().localScale().x, 1);
    EXPECT_EQ(copy->transform().localScale().y, 1);
    EXPECT_EQ(copy->transform().localScale().z, 1);
    EXPECT_EQ(copy->parent(), pools.FindPool(kCell)->root());

    // A name never pooled: reset and detached all the same, then left alone.
    GameObject& stranger = GameObject::Create("stranger", &list);
    stranger.transform().SetLocalScale({5, 5, 5});
    // Unlike the overload taking a GameObject, this one resets scale, activation and parent before
    // it looks for a pool, so a stranger is changed although the answer is false.
    EXPECT_FALSE(pools.Collect(&stranger.transform()));
    EXPECT_EQ(stranger.transform().localScale().x, 1);
    EXPECT_FALSE(stranger.activeSelf());
    EXPECT_EQ(stranger.parent(), nullptr);
    EXPECT_FALSE(stranger.destroyRequested());
}

TEST_F(PoolRegistryTest, TheTemplateItselfIsNeverCollected) {
    ASSERT_TRUE(pools.InitPool(kCell, 1));
    // Loading under the same owner class gives the very object the registry copies from, not a
    // copy of it.
    GameObject* objectTemplate = mgr->LoadPrefabSync("pool", kCell);
    ASSERT_NE(objectTemplate, nullptr);
    ASSERT_TRUE(objectTemplate->inert());
    // A scale other than 1 reveals whether the Transform overload resets the template before
    // refusing it.
    objectTemplate->transform().SetLocalScale({2, 2, 2});
    EXPECT_FALSE(pools.Collect(objectTemplate));
    EXPECT_FALSE(pools.Collect(&objectTemplate->transform()));
    EXPECT_EQ(objectTemplate->name(), "Cell");
    EXPECT_TRUE(objectTemplate->activeSelf());
    EXPECT_EQ(objectTemplate->transform().localScale().x, 2);
    // Still the 1 + 1 copies it was built with, so neither call put the template into the pool.
    EXPECT_EQ(pools.FindPool(kCell)->Count(), 2);

    // A template whose object is named like its pool stays out of it too.
    PublishTemplate("same.template", "same.template");
    // The first template is called "Cell", unlike its pool, so its name alone could have kept it
    // out. Here object and pool share one name, and the refusal has to rest on something else.
    ASSERT_TRUE(pools.InitPool("same.template", 1));
    GameObject* same = mgr->LoadPrefabSync("pool", "same.template");
    ASSERT_NE(same, nullptr);
    EXPECT_FALSE(pools.Collect(same));
    EXPECT_TRUE(same->activeSelf());
    EXPECT_EQ(pools.FindPool("same.template")->Count(), 2);
}

TEST_F(PoolRegistryTest, CollectRefusesNullWithItsMessages) {
    try {
        // The cast picks the overload, since a bare nullptr would fit both. FAIL is reached only
        // when nothing was thrown, and the catch is there to check the message.
        pools.Collect(static_cast<GameObject*>(nullptr));
        FAIL();
    } catch (const Net::ArgumentNullError& e) {
        EXPECT_STREQ(e.what(), "GameObject to collect cannot be null.");
    }
    try {
        pools.Collect(static_cast<Engine::Transform*>(nullptr));
        FAIL();
    } catch (const Net::ArgumentNullError& e) {
        EXPECT_STREQ(e.what(), "Transform to collect cannot be null.");
    }
}

TEST_F(PoolRegistryTest, ClearPoolDestroysPoolsAndTemplatesAndCopiesCollectedAfterwards) {
    ASSERT_TRUE(pools.InitPool(kCell, 2));
    Engine::Ref<GameObject> objectTemplate = mgr->LoadPrefabSync("pool", kCell);
    ASSERT_TRUE(objectTemplate);
    Engine::Ref<GameObject> pooledRoot = pools.FindPool(kCell)->root();
    // Three copies exist, so two can be taken without growth. One is moved to the scene's top
    // level and the other stays under the container, because only the second is at risk when the
    // container is destroyed.
    Engine::Ref<GameObject> handedOut = pools.GetObjectFromPool(kCell);
    handedOut->SetParent(nullptr);
    Engine::Ref<GameObject> stillUnderPool = pools.GetObjectFromPool(kCell);

    pools.ClearPool();
    EXPECT_FALSE(pools.IsPoolExist(kCell));
    EXPECT_FALSE(pooledRoot);
    EXPECT_FALSE(objectTemplate);  // released with the owner class "pool"
    EXPECT_FALSE(mgr->HasLoader("pool"));
    ASSERT_TRUE(handedOut);
    ASSERT_TRUE(stillUnderPool);  // moved out of the container before it went

    // Returns true although the pool is gone: the name was pooled once, so the copy is accepted
    // and scheduled for destruction. It dies in the world step below, not in the call.
    EXPECT_TRUE(pools.Collect(handedOut.get()));
    EXPECT_TRUE(pools.Collect(stillUnderPool.get()));
    world.Step(0.016);
    EXPECT_FALSE(handedOut);
    EXPECT_FALSE(stillUnderPool);

    // A later call builds the pool anew.
    ASSERT_NE(pools.GetObjectFromPool(kCell, true, 1), nullptr);
    EXPECT_TRUE(pools.IsPoolExist(kCell));
}

TEST_F(PoolRegistryTest, APoolMarkedToSurviveOutlivesClearPoolButNotItsTemplate) {
    // The last argument marks the name to survive ClearPool. The template has no such protection,
    // since the "pool" loader is released as a whole.
    ASSERT_TRUE(pools.InitPool(kCell, 1, PoolInflationType::DOUBLE, true));
    Engine::Ref<GameObject> objectTemplate = mgr->LoadPrefabSync("pool", kCell);
    GameObject* out = pools.GetObjectFromPool(kCell);
    pools.ClearPool();
    EXPECT_FALSE(objectTemplate);
    ASSERT_TRUE(pools.IsPoolExist(kCell));
    // Still hands out copies, grown from the copy it holds.
    std::vector<GameObject*> taken;
    // One copy is left and one is out, so the first take grows by 1 + 1 = 2 and leaves 2. The
    // second leaves 1. The third grows by 1 + 3 = 4 and leaves 4, and the fourth leaves 3. Both
    // growths happen after the template is gone.
    for (int i = 0; i < 4; ++i) taken.push_back(pools.GetObjectFromPool(kCell));
    for (GameObject* copy : taken) {
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->children().size(), 1u);
    }
    // The pool still exists, so the copy goes back into it instead of being destroyed as after a
    // full clear.
    EXPECT_TRUE(pools.Collect(out));
    EXPECT_FALSE(out->destroyRequested());
    EXPECT_EQ(out->parent(), pools.FindPool(kCell)->root());
}

TEST_F(PoolRegistryTest, InitPoolAsyncCallsEveryWaitingCallerOnceThePoolExists) {
    std::vector<std::string> calls;
    // Starts the load and settles the pool's size and type. The calls after it only join the wait.
    // No type is given, and the default here is INCREMENT, while InitPool's is DOUBLE.
    pools.InitPoolAsync(kCell, 2, [&] { calls.push_back("first"); });
    pools.InitPoolAsync(
        kCell, 9, [&] { calls.push_back("second"); }, PoolInflationType::DOUBLE);
    pools.InitPoolAsync(kCell, 9);  // no callback: nobody to tell
    EXPECT_TRUE(calls.empty());     // never inside the call
    EXPECT_TRUE(pools.IsLoading(kCell));
    EXPECT_FALSE(pools.IsPoolExist(kCell));
    ASSERT_TRUE(RunUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(pools.IsLoading(kCell));
    SG::Pool* pool = pools.FindPool(kCell);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Count(), 3);  // the first call's size and type
    EXPECT_EQ(pool->type(), PoolInflationType::INCREMENT);
    // With the pool there, the callback runs at once.
    pools.InitPoolAsync(kCell, 2, [&] { calls.push_back("third"); });
    // No world step lies between the call and this check.
    EXPECT_EQ(calls.back(), "third");
}

TEST_F(PoolRegistryTest, AFailedInitPoolAsyncClearsItsMarkSoALaterCallRetries) {
    int finished = 0;
    pools.InitPoolAsync("late.template", 1, [&] { ++finished; });
    // Waits for the loading mark to go, because a failed load does not call its callback and
    // finished would stay 0.
    ASSERT_TRUE(RunUntil([&] { return !pools.IsLoading("late.template"); }));
    EXPECT_EQ(ErrorCount("InitPool failed, cause cannot find prefab :late.template"), 1);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(pools.IsPoolExist("late.template"));

    PublishTemplate("late.template");
    pools.InitPoolAsync("late.template", 1, [&] { ++finished; });
    ASSERT_TRUE(RunUntil([&] { return finished == 1; }));
    EXPECT_TRUE(pools.IsPoolExist("late.template"));
    // Still the one line from the first attempt: the retry succeeded and logged nothing.
    EXPECT_EQ(ErrorCount("InitPool failed, cause cannot find prefab :late.template"), 1);
}

TEST_F(PoolRegistryTest, ALoadCancelledByClearPoolCallsNobodyAndLeavesTheNameFree) {
    int finished = 0;
    pools.InitPoolAsync(kCell, 1, [&] { ++finished; });
    pools.ClearPool();  // releases the "pool" loader with its pending load
    // The mark has to go within ClearPool itself. Otherwise the name would look as if it were
    // loading for good, with no load left to end it.
    EXPECT_FALSE(pools.IsLoading(kCell));
    for (int i = 0; i < 20; ++i) world.Step(0.016);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(pools.IsPoolExist(kCell));
    pools.InitPoolAsync(kCell, 1, [&] { ++finished; });
    // Exactly 1: the callback of the cancelled load must not be revived by the new one.
    ASSERT_TRUE(RunUntil([&] { return finished == 1; }));
    EXPECT_TRUE(pools.IsPoolExist(kCell));
}

TEST_F(PoolRegistryTest, GetObjectFromPoolAsyncHandsACopyOnceThePoolExists) {
    std::vector<GameObject*> got;
    // With autoCreate 0 and no pool this call gets no answer, not even when the next call builds
    // the pool it asked for.
    pools.GetObjectFromPoolAsync(kCell, true, 0, [&](GameObject* g) { got.push_back(g); });
    pools.GetObjectFromPoolAsync(kCell, false, 2, [&](GameObject* g) { got.push_back(g); });
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(RunUntil([&] { return !got.empty(); }));
    // Steps on past the first answer, so a late reply to the call without autoCreate would show up
    // in the count.
    for (int i = 0; i < 5; ++i) world.Step(0.016);
    ASSERT_EQ(got.size(), 1u);  // the call without autoCreate never hears back
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0]->name(), kCell);
    // Inactive, as the second call asked. This shows which of the two calls was answered.
    EXPECT_FALSE(got[0]->activeSelf());
    pools.GetObjectFromPoolAsync(kCell, true, 0, [&](GameObject* g) { got.push_back(g); });
    ASSERT_EQ(got.size(), 2u);  // the pool exists: at once
    EXPECT_TRUE(got[1]->activeSelf());
}

TEST_F(PoolRegistryTest, APoolWhoseContainerWasDestroyedElsewhereIsGone) {
    ASSERT_TRUE(pools.InitPool(kCell, 1));
    // Destroys the container without telling the registry, which must then notice that the pool is
    // dead instead of relying on having built it.
    Engine::Object::DestroyImmediate(pools.FindPool(kCell)->root());
    EXPECT_FALSE(pools.IsPoolExist(kCell));
    EXPECT_NE(pools.GetObjectFromPool(kCell, true, 1), nullptr);  // built anew
}

}  // namespace

// The process's registry is the one the resource manager's screen change and restart clear.
class ProcessPoolRegistryTest : public ResTest::KitTest {
protected:
    IResourcesManager* mgr = nullptr;
    // Does not build on ManagerTest, whose SetUp replaces the clear-pools hook with a counter.
    // Here the real hook must stay, as it links the manager to the process's registry.
    void SetUp() override {
        KitTest::SetUp();
        mgr = &GameObject::Create("IResMgr").AddComponent<IResourcesManager>();
        Engine::AssetBundleWriter w;
        w.AddObjectTemplate("row.template", R"({"object":{"name":"Row"}})");
        ResTest::WriteFile(stream() / "rows.ab", w.ToBytes());
        table.Add("row.template", "rows.ab");
        Kit::Catalog::Instance().Configure(Engine::ResourceTable::Parse(table.ToBytes()), facts,
                                           pers().string() + "/", stream().string() + "/");
    }
    void TearDown() override {
        // The process's registry outlives the test, so its pools are cleared here, before the
        // catalog is emptied and the base fixture is torn down.
        mgr->ReStartRelease();
        Kit::Catalog::Instance().Configure(std::nullopt, {}, "", "");
        KitTest::TearDown();
    }
};

TEST_F(ProcessPoolRegistryTest, ReleaseChangeScreenAndReStartReleaseClearItsPools) {
    SG::ResourceManager& pools = SG::ResourceManager::Instance();
    EXPECT_EQ(&SG::ResourceManager::Instance(), &pools);
    ASSERT_TRUE(pools.InitPool("row.template", 1));
    // Passing false on a pool that exists does not mark it to survive, so the screen change below
    // still clears it.
    ASSERT_TRUE(pools.InitPool("row.template", 1, PoolInflationType::DOUBLE, false));
    mgr->ReleaseChangeScreen();
    EXPECT_FALSE(pools.IsPoolExist("row.template"));
    // Built again because the screen change removed it. Without this the check after
    // ReStartRelease would pass with nothing to clear.
    ASSERT_TRUE(pools.InitPool("row.template", 1));
    mgr->ReStartRelease();
    EXPECT_FALSE(pools.IsPoolExist("row.template"));
    EXPECT_FALSE(mgr->HasLoader("pool"));
}
