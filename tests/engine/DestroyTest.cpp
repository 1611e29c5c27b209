// Destruction while the frame runs: during iteration, of one's own object, chains of destroys, re-adding
// after it.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/Asset.h"
#include "engine/GameObject.h"
#include "engine/World.h"

using namespace Engine;

namespace {

using Log = std::vector<std::string>;

// Records its hooks; a one-shot action may run inside Update or OnDestroy (taken out first: it may destroy
// this probe).
struct Probe : Component {
    // Borrowed from the test, not owned. Tests declare the list ahead of the world, because the
    // hooks still write to it while the world is being torn down.
    Log* log;
    std::string id;
    std::function<void()> onUpdate;
    std::function<void()> onDestroy;
    Probe(Log* l, std::string i) : log(l), id(std::move(i)) {}
    std::string TypeName() const override { return "Probe"; }
    void Start() override { log->push_back(id + ".Start"); }
    void Update() override {
        log->push_back(id + ".Update");
        // Emptying the member also makes the action run once. The first table below steps two
        // frames, and a second call would try to destroy something already gone. The local
        // variable keeps the callable and its captures alive until it returns.
        if (auto action = std::exchange(onUpdate, nullptr)) action();
    }
    void LateUpdate() override { log->push_back(id + ".LateUpdate"); }
    void OnDisable() override { log->push_back(id + ".OnDisable"); }
    void OnDestroy() override {
        log->push_back(id + ".OnDestroy");
        // The member is already null when the action runs, so a teardown that came back to this
        // hook would log a second time but not repeat the action.
        if (auto action = std::exchange(onDestroy, nullptr)) action();
    }
};

// Three objects "A", "B", "C" with one probe each, started; the log is cleared.
struct Trio {
    Log log;  // declared before the world: teardown still calls hooks
    World world;
    Probe* a;
    Probe* b;
    Probe* c;
    // Creation order a, b, c is also the order in which the expected logs list the updates. The
    // one step here gets Start out of the way, so the tables hold no Start entries.
    Trio() {
        a = &GameObject::Create("A").AddComponent<Probe>(&log, "a");
        b = &GameObject::Create("B").AddComponent<Probe>(&log, "b");
        c = &GameObject::Create("C").AddComponent<Probe>(&log, "c");
        world.Step(0.001);
        log.clear();
    }
};

}  // namespace

// Each case arms one action and then steps two frames. The first shows when the teardown falls
// among the hooks, the second shows which probes are still scheduled.
TEST(Destroy, DuringUpdatesTakesEffectAsTheKindOfDestroySays) {
    struct Case {
        const char* name;
        // The lambdas keep a reference to the Trio, so it must stay in place until both frames
        // have run.
        std::function<void(Trio&)> arrange;  // sets what a's or c's Update does
        Log expected;
    };
    // A deferred destroy puts OnDisable and OnDestroy after the last LateUpdate, an immediate one
    // puts them right after the Update that asked. In the first case the first frame gives eight
    // entries, six updates and b's two teardown hooks, and the second gives four, from a and c
    // alone.
    const Case cases[] = {
        {"deferred destroy of a later component: it still updates this frame",
         [](Trio& t) { t.a->onUpdate = [&t] { Object::Destroy(t.b); }; },
         {"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate", "b.OnDisable",
          "b.OnDestroy", "a.Update", "c.Update", "a.LateUpdate", "c.LateUpdate"}},
        {"immediate destroy of a later component: it is skipped at once",
         [](Trio& t) { t.a->onUpdate = [&t] { Object::DestroyImmediate(t.b); }; },
         {"a.Update", "b.OnDisable", "b.OnDestroy", "c.Update", "a.LateUpdate", "c.LateUpdate", "a.Update",
          "c.Update", "a.LateUpdate", "c.LateUpdate"}},
        {"immediate destroy of an earlier object: the rest of the pass goes on",
         [](Trio& t) { t.c->onUpdate = [&t] { Object::DestroyImmediate(&t.a->gameObject()); }; },
         {"a.Update", "b.Update", "c.Update", "a.OnDisable", "a.OnDestroy", "b.LateUpdate", "c.LateUpdate",
          "b.Update", "c.Update", "b.LateUpdate", "c.LateUpdate"}},
        {"a component destroys its own object at once from its Update",
         [](Trio& t) { t.b->onUpdate = [&t] { Object::DestroyImmediate(&t.b->gameObject()); }; },
         {"a.Update", "b.Update", "b.OnDisable", "b.OnDestroy", "c.Update", "a.LateUpdate", "c.LateUpdate",
          "a.Update", "c.Update", "a.LateUpdate", "c.LateUpdate"}},
        {"a component asks for its own object's destruction from its Update",
         [](Trio& t) { t.b->onUpdate = [&t] { Object::Destroy(&t.b->gameObject()); }; },
         {"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate", "b.OnDisable",
          "b.OnDestroy", "a.Update", "c.Update", "a.LateUpdate", "c.LateUpdate"}},
    };
    for (const Case& c : cases) {
        Trio t;
        c.arrange(t);
        t.world.Step(0.001);
        // A b or a entry in this second frame, after its teardown, would mean that the destroyed
        // probe was left in the update list.
        t.world.Step(0.001);
        EXPECT_EQ(t.log, c.expected) << c.name;
    }
}

TEST(Destroy, AnObjectPendingDestructionIsFoundByNameUntilTheFrameEnds) {
    World world;
    auto& first = GameObject::Create("Same");
    // The Ref is taken while the object lives and turns false once it is gone. The plain reference
    // must not be used after the step.
    Ref<GameObject> firstRef(first);
    Object::Destroy(&first);
    auto& second = GameObject::Create("Same");
    // Both objects bear the name here and the earlier one wins, so the pending destroy has not yet
    // hidden it from the lookup.
    EXPECT_EQ(GameObject::Find("Same"), &first);
    world.Step(0.001);
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(GameObject::Find("Same"), &second);
    EXPECT_EQ(world.roots(), (std::vector<GameObject*>{&second}));
}

TEST(Destroy, AComponentAddedAgainAfterItsPredecessorWasDestroyedRunsItsOwnLifecycle) {
    Log log;
    World world;
    auto& go = GameObject::Create("X");
    auto& first = go.AddComponent<Probe>(&log, "first");
    world.Step(0.001);
    // Just the component goes, and its object stays alive to take the next one. The step before
    // has already started "first", so its teardown hooks follow a full frame in the log.
    Object::DestroyImmediate(&first);
    go.AddComponent<Probe>(&log, "second");
    world.Step(0.001);
    // "second" gets a Start of its own although its object has already been through a frame, and
    // "first" appears no more after its OnDestroy.
    EXPECT_EQ(log, (Log{"first.Start", "first.Update", "first.LateUpdate", "first.OnDisable",
                        "first.OnDestroy", "second.Start", "second.Update", "second.LateUpdate"}));
    EXPECT_EQ(go.components().size(), 2u);  // the transform and the second probe
}

// An object's components end in reverse order of adding: c, then b, then a. The hook on c destroys
// b while the object's own teardown is under way and has b as its next step.
TEST(Destroy, ComponentsDestroyingEachOtherDuringTheirObjectsTeardownEachEndOnce) {
    Log log;
    World world;
    auto& go = GameObject::Create("X");
    auto& a = go.AddComponent<Probe>(&log, "a");
    auto& b = go.AddComponent<Probe>(&log, "b");
    auto& c = go.AddComponent<Probe>(&log, "c");
    c.onDestroy = [&] { Object::DestroyImmediate(&b); };
    (void)a;
    world.Step(0.001);
    log.clear();
    Object::DestroyImmediate(&go);
    // The nested destroy leaves the order as it would have been anyway. What the list guards is
    // the count: b's two hooks must not run again when the outer teardown goes on.
    EXPECT_EQ(
        log, (Log{"c.OnDisable", "c.OnDestroy", "b.OnDisable", "b.OnDestroy", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_TRUE(world.roots().empty());
}

TEST(Destroy, AnOnDestroyThatDestroysAnotherObjectDuringATeardownEndsBothOnce) {
    struct Case {
        const char* name;
        bool siblingsUnderAParent;  // else both are roots, cleared with the scene
    };
    for (Case c :
         {Case{"roots cleared with the scene", false}, Case{"children of a destroyed parent", true}}) {
        Log log;
        World world;
        // A null parent makes both objects roots, so one body covers the scene's walk over its
        // roots and an object's walk over its children.
        GameObject* parent = c.siblingsUnderAParent ? &GameObject::Create("P") : nullptr;
        auto& first = GameObject::Create("First", parent).AddComponent<Probe>(&log, "first");
        auto& second = GameObject::Create("Second", parent).AddComponent<Probe>(&log, "second");
        GameObject& keep = GameObject::Create("Keep");
        // This root has to survive ClearScene. In the other case nothing touches it, so both cases
        // can expect the same remaining roots.
        keep.DontDestroyOnLoad();
        // "first" is torn down before "second", so the hook removes a sibling that the running
        // walk has yet to reach. The walk must neither visit it again nor stop early.
        first.onDestroy = [&] { Object::DestroyImmediate(&second.gameObject()); };
        world.Step(0.001);
        log.clear();
        if (parent)
            Object::DestroyImmediate(parent);
        else
            world.ClearScene();
        EXPECT_EQ(log, (Log{"first.OnDisable", "first.OnDestroy", "second.OnDisable", "second.OnDestroy"}))
            << c.name;
        EXPECT_EQ(world.roots(), (std::vector<GameObject*>{&keep})) << c.name;
    }
}

TEST(Hierarchy, SiblingsKeepTheirOrderAndIndicesAsOthersAreDestroyed) {
    World world;
    auto& parent = GameObject::Create("P");
    std::vector<GameObject*> kids;
    // Six children c0 to c5, with indices equal to their numbers. The pointers in this list are
    // not cleared when a child is destroyed, so the entries 1, 4 and later 2 must not be followed
    // afterwards.
    for (int i = 0; i < 6; ++i) kids.push_back(&GameObject::Create("c" + std::to_string(i), &parent));
    Object::DestroyImmediate(kids[1]);
    Object::DestroyImmediate(kids[4]);
    EXPECT_EQ(parent.children(), (std::vector<GameObject*>{kids[0], kids[2], kids[3], kids[5]}));
    // With c1 and c4 gone, c5 moves from index 5 to 3. The transform's GetChild must count the
    // same way, so its child 1 is c2.
    EXPECT_EQ(kids[5]->GetSiblingIndex(), 3);
    EXPECT_EQ(parent.transform().GetChild(1), &kids[2]->transform());
    // Moving c5 to the front gives c5, c0, c2, c3. Destroying c2 and adding "late" at the end then
    // gives c5, c0, c3, late.
    kids[5]->SetSiblingIndex(0);
    Object::DestroyImmediate(kids[2]);
    auto& late = GameObject::Create("late", &parent);
    EXPECT_EQ(parent.children(), (std::vector<GameObject*>{kids[5], kids[0], kids[3], &late}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(parent.children()[i]->GetSiblingIndex(), i);
    // Without a parent c0 becomes a root and takes its place after "parent", the root that was
    // there before.
    kids[0]->SetParent(nullptr);
    EXPECT_EQ(parent.children(), (std::vector<GameObject*>{kids[5], kids[3], &late}));
    EXPECT_EQ(world.roots(), (std::vector<GameObject*>{&parent, kids[0]}));
}

TEST(Hierarchy, ObjectsMadeAndDestroyedWhileNobodyReadsTheRootsLeaveNoGrowingList) {
    World world;
    auto& keep = GameObject::Create("keep");
    auto& parent = GameObject::Create("parent");
    auto& child = GameObject::Create("child", &parent);
    for (int i = 0; i < 1000; ++i) {
        GameObject* root = &GameObject::Create("r" + std::to_string(i));
        GameObject* kid = &GameObject::Create("k" + std::to_string(i), &parent);
        // Odd rounds destroy the root first, even rounds the child first, so neither list depends
        // on one order of removal. Each round leaves both lists with the same live objects as
        // before it.
        Object::DestroyImmediate(i % 2 ? root : kid);
        Object::DestroyImmediate(i % 2 ? kid : root);
    }
    // Two roots are alive, so the bound leaves room for a few holes, while keeping a slot for each
    // destroyed root would give about a thousand. This is checked before roots() is called, so
    // that reading the list cannot be what closes the holes.
    EXPECT_LE(world.rootSlots(), 5u) << "holes are closed as objects come and go";
    EXPECT_EQ(world.roots(), (std::vector<GameObject*>{&keep, &parent}));
    EXPECT_EQ(parent.children(), std::vector<GameObject*>{&child});
    // Indices count live roots and not slots: "keep" is 0, "parent" is 1, and the next root made
    // is 2 whatever holes came before it.
    EXPECT_EQ(parent.GetSiblingIndex(), 1);
    auto& late = GameObject::Create("late");
    EXPECT_EQ(late.GetSiblingIndex(), 2);
}

TEST(Hierarchy, DeactivatingAParentWhoseChildDestroysASiblingDisablesEachSurvivorOnce) {
    struct Disabler : Component {
        Log* log;
        std::string id;
        GameObject* victim = nullptr;
        Disabler(Log* l, std::string i) : log(l), id(std::move(i)) {}
        std::string TypeName() const override { return "Disabler"; }
        void OnDisable() override {
            log->push_back(id + ".OnDisable");
            // The victim is taken out before the call, so this hook cannot destroy the same object
            // twice.
            if (victim) Object::DestroyImmediate(std::exchange(victim, nullptr));
        }
    };
    Log log;
    World world;
    auto& parent = GameObject::Create("P");
    auto& first = GameObject::Create("c0", &parent).AddComponent<Disabler>(&log, "c0");
    GameObject::Create("c1", &parent).AddComponent<Disabler>(&log, "c1");
    auto& last = GameObject::Create("c2", &parent).AddComponent<Disabler>(&log, "c2");
    // The victim is c1, the next child in the walk that SetActive starts. Its OnDisable comes from
    // its destruction, and the walk must then go on to c2 without touching c1 again.
    first.victim = parent.children()[1];
    parent.SetActive(false);
    EXPECT_EQ(log, (Log{"c0.OnDisable", "c1.OnDisable", "c2.OnDisable"}));
    EXPECT_EQ(parent.children(), (std::vector<GameObject*>{&first.gameObject(), &last.gameObject()}));
}

TEST(PendingStarts, RunInRegistrationOrderWhateverOrderTheComponentsWereEnabledIn) {
    Log log;
    World world;
    auto& sleeper = GameObject::Create("Sleeper");
    // The object is inactive before the probe is added, so "early" is registered first but becomes
    // enabled after "late".
    sleeper.SetActive(false);
    sleeper.AddComponent<Probe>(&log, "early");
    GameObject::Create("Awake").AddComponent<Probe>(&log, "late");
    sleeper.SetActive(true);  // enabled after "late", registered before it
    world.Step(0.001);
    // The range below reads two entries, so a shorter log has to end the test here. The updates
    // that follow the two starts are not compared.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(Log(log.begin(), log.begin() + 2), (Log{"early.Start", "late.Start"}));
}

TEST(PendingStarts, AComponentEnabledDuringAStartPassStartsInItUnlessItsTurnHasPassed) {
    struct Enabler : Component {
        Log* log;
        std::vector<Component*> toEnable;
        explicit Enabler(Log* l) : log(l) {}
        std::string TypeName() const override { return "Enabler"; }
        void Start() override {
            log->push_back("enabler.Start");
            // This enables components while the pass over the pending starts is running, one
            // registered before the enabler and one after it.
            for (Component* c : toEnable) c->SetEnabled(true);
        }
    };
    Log log;
    World world;
    auto& before = GameObject::Create("Before").AddComponent<Probe>(&log, "before");
    before.SetEnabled(false);
    auto& enabler = GameObject::Create("Enabler").AddComponent<Enabler>(&log);
    auto& after = GameObject::Create("After").AddComponent<Probe>(&log, "after");
    after.SetEnabled(false);
    enabler.toEnable = {&before, &after};
    // Drops whatever the probes recorded while they were being disabled, so that the comparison
    // holds the frame alone.
    log.clear();
    world.Step(0.001);
    // "after" still lies ahead in the pass, so it starts and updates in this frame. The turn of
    // "before" has gone by, and without its Start it gets no Update either.
    EXPECT_EQ(log, (Log{"enabler.Start", "after.Start", "after.Update", "after.LateUpdate"}));
    log.clear();
    world.Step(0.001);
    // "before" starts one frame late, then updates ahead of "after" because it was registered
    // first. "after" must not start a second time.
    EXPECT_EQ(
        log, (Log{"before.Start", "before.Update", "after.Update", "before.LateUpdate", "after.LateUpdate"}));
}

TEST(PendingStarts, AComponentDestroyedAtOnceBeforeItsFirstFrameNeverStarts) {
    struct Case {
        const char* name;
        bool wholeObject;
    };
    for (Case c : {Case{"the component", false}, Case{"its object", true}}) {
        Log log;
        World world;
        auto& first = GameObject::Create("First").AddComponent<Probe>(&log, "first");
        auto& doomed = GameObject::Create("Doomed").AddComponent<Probe>(&log, "doomed");
        GameObject::Create("Last").AddComponent<Probe>(&log, "last");
        (void)first;
        if (c.wholeObject)
            Object::DestroyImmediate(&doomed.gameObject());
        else
            Object::DestroyImmediate(&doomed);
        // The destroy may already have called teardown hooks. Only the frame matters here, in
        // which no "doomed" entry may appear.
        log.clear();
        world.Step(0.001);
        // "last" is registered behind the destroyed probe, so it would be the one skipped if
        // taking out an entry upset the pass over the pending starts.
        EXPECT_EQ(log, (Log{"first.Start", "last.Start", "first.Update", "last.Update", "first.LateUpdate",
                            "last.LateUpdate"}))
            << c.name;
    }
}

TEST(Destroy, AChildThatDestroysItsParentAtOnceFromItsOnDestroyEndsWithIt) {
    for (bool deferred : {false, true}) {
        Log log;
        World world;
        auto& parent = GameObject::Create("P");
        parent.AddComponent<Probe>(&log, "p");
        auto& child = GameObject::Create("C", &parent).AddComponent<Probe>(&log, "c");
        GameObject& other = GameObject::Create("Other");
        // The parent's teardown comes back to the child that is still ending. Both must finish
        // once, and the child's own destruction must cope with its parent having gone.
        child.onDestroy = [&] { Object::DestroyImmediate(&parent); };
        Ref<GameObject> parentRef(parent), childRef(child.gameObject());
        world.Step(0.001);
        log.clear();
        if (deferred)
            Object::Destroy(&child.gameObject());
        else
            Object::DestroyImmediate(&child.gameObject());
        // In the deferred case this step carries out the destruction. In the immediate case
        // everything has ended already, and the step must find nothing left of either object.
        world.Step(0.001);
        EXPECT_FALSE(parentRef) << deferred;
        EXPECT_FALSE(childRef) << deferred;
        ASSERT_GE(log.size(), 4u) << deferred;
        // The deferred case logs a frame of updates before the teardown, the immediate one does
        // not. Comparing the last four entries lets both share one expectation.
        EXPECT_EQ(Log(log.end() - 4, log.end()),
                  (Log{"c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy"}))
            << deferred;
        EXPECT_EQ(world.roots(), (std::vector<GameObject*>{&other})) << deferred;
    }
}

// The queue of pending destruction holds plain pointers: an object destroyed before its turn (at once, with
// its parent or by a teardown before it) takes its place out and ends once, and the objects queued after it
// still go, in the same frame as those queued by teardown hooks.
TEST(Destroy, AnObjectDestroyedBeforeItsTurnInTheQueueEndsOnceAndTheRestStillGo) {
    // Reads the object through its probe, so it must be called while that probe is alive. Hooks
    // capture this lambda by reference, and it outlives them in the test body.
    auto object = [](Probe* p) { return &p->gameObject(); };
    struct Case {
        const char* name;
        std::function<void(Trio&)> request;  // the Destroy calls
        // Either destroys something right away or arms a hook that fires when the queue is worked
        // off at the end of the frame.
        std::function<void(Trio&)> act;      // then, before the frame
        Log expected;                        // hooks from the act to the end of the frame
        size_t rootsLeft;
    };
    const Case cases[] = {
        {"destroyed at once",
         [&](Trio& t) { Object::Destroy(object(t.a)); },
         [&](Trio& t) { Object::DestroyImmediate(object(t.a)); },
         {"a.OnDisable", "a.OnDestroy", "b.Update", "c.Update", "b.LateUpdate", "c.LateUpdate"},
         2},
        {"a component destroyed at once",
         [&](Trio& t) {
             // The component is queued ahead of B, so its entry leaves from the front and B must
             // still have its turn. Object A stays without its probe, which leaves A and C as the
             // two roots.
             Object::Destroy(t.a);
             Object::Destroy(object(t.b));
         },
         [](Trio& t) { Object::DestroyImmediate(t.a); },
         {"a.OnDisable", "a.OnDestroy", "b.Update", "c.Update", "b.LateUpdate", "c.LateUpdate", "b.OnDisable",
          "b.OnDestroy"},
         2},
        {"destroyed with its parent",
         [&](Trio& t) {
             Object::Destroy(object(t.a));
             Object::Destroy(object(t.c));
         },
         [&](Trio& t) {
             // Moving A under B makes B's destruction take A along, child first. Of the two queued
             // objects C alone is left for the end of the frame.
             object(t.a)->SetParent(object(t.b));
             Object::DestroyImmediate(object(t.b));
         },
         {"a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy", "c.Update", "c.LateUpdate",
          "c.OnDisable", "c.OnDestroy"},
         0},
        {"destroyed by the teardown of one before it",
         [&](Trio& t) {
             // C is next in the queue when B's hook destroys it, so the entry vanishes while the
             // queue is being worked off.
             Object::Destroy(object(t.b));
             Object::Destroy(object(t.c));
         },
         [&](Trio& t) { t.b->onDestroy = [&t, &object] { Object::DestroyImmediate(object(t.c)); }; },
         {"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate", "b.OnDisable",
          "b.OnDestroy", "c.OnDisable", "c.OnDestroy"},
         1},
        {"queued by a teardown hook",
         [&](Trio& t) {
             // A joins the queue during the teardown of its last entry and still ends in this
             // frame, so no root is left.
             Object::Destroy(object(t.b));
             Object::Destroy(object(t.c));
         },
         [&](Trio& t) { t.c->onDestroy = [&t, &object] { Object::Destroy(object(t.a)); }; },
         {"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate", "b.OnDisable",
          "b.OnDestroy", "c.OnDisable", "c.OnDestroy", "a.OnDisable", "a.OnDestroy"},
         0},
    };
    for (const Case& c : cases) {
        Trio t;
        c.request(t);
        c.act(t);
        t.world.Step(0.001);
        EXPECT_EQ(t.log, c.expected) << c.name;
        EXPECT_EQ(t.world.roots().size(), c.rootsLeft) << c.name;
        t.log.clear();
        t.world.Step(0.001);
        // A further frame may log updates of the survivors, but an OnDestroy here would mean that
        // something was left in the queue.
        for (const std::string& hook : t.log) EXPECT_EQ(hook.find("OnDestroy"), std::string::npos) << c.name;
    }
}

// An asset asked to be destroyed and freed by its owner before the frame ends, or after its world ended.
TEST(Destroy, AQueuedAssetFreedByItsOwnerLeavesTheQueue) {
    for (bool worldEndsFirst : {false, true}) {
        auto asset = MakeAsset("note.txt", AssetKind::Text, "hello");
        auto world = std::make_unique<World>();
        // For an asset held by an owner the call marks and queues it but does not free it, so the
        // pointer stays valid for the check below.
        Object::Destroy(asset.get());
        EXPECT_TRUE(asset->destroyRequested());
        if (worldEndsFirst) world.reset();
        asset.reset();
        // Nothing is compared after this. The step works off the queue, and an entry left behind
        // would make it follow a pointer to the freed asset.
        if (world) world->Step(0.001);
    }
}
