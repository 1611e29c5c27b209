// Which hooks a component class overrides, and that the frame calls a component only for those.
#include <gtest/gtest.h>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/World.h"

using namespace Engine;

namespace {

using Log = std::vector<std::string>;

// Overrides only one-time hooks.
struct Quiet : Component {
    // May be null: AddComponent<Quiet>() runs Awake and OnEnable before the caller can set it, and
    // Note then records nothing. The tests declare their Log before the World, so it outlives
    // components that the World destroys.
    Log* log;
    explicit Quiet(Log* l = nullptr) : log(l) {}
    std::string TypeName() const override { return "Quiet"; }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const char* hook) {
        if (log) log->push_back(hook);
    }
};
struct Updater : Component {
    int updates = 0;
    std::string TypeName() const override { return "Updater"; }
    void Update() override { ++updates; }
};
// Declares nothing, not even TypeName, so it reports itself as "Updater".
struct InheritsItsUpdate : Updater {};
struct PrivateLate : Component {
    std::string TypeName() const override { return "PrivateLate"; }

private:
    // Access is checked on the static type, so a call through Component still reaches this private
    // override.
    void LateUpdate() override {}
};
struct OverloadsUpdate : Component {
    std::string TypeName() const override { return "OverloadsUpdate"; }
    using Component::Update;
    // Not an override: the using declaration keeps the base's Update() visible next to it.
    // Counting the class anyway costs an empty call each frame, while missing a real override
    // would silently stop its updates.
    void Update(int) {}
};
struct Listener : Component {
    std::string TypeName() const override { return "Listener"; }
    void OnApplicationFocus(bool) override {}
    void OnApplicationPause(bool) override {}
    void OnApplicationQuit() override {}
    void FixedUpdate() override {}
};

}  // namespace

TEST(ComponentHooks, AClassOverridesWhatItOrABaseBelowComponentRedeclares) {
    struct Case {
        const char* name;
        HookMask found;
        HookMask expected;
    };
    const Case cases[] = {
        {"one-time hooks only", HooksOf<Quiet>(), 0},
        {"Update", HooksOf<Updater>(), HookBit(Hook::Update)},
        {"Update inherited from a base that overrides it", HooksOf<InheritsItsUpdate>(),
         HookBit(Hook::Update)},
        {"a private override", HooksOf<PrivateLate>(), HookBit(Hook::LateUpdate)},
        {"an overload beside it counts, to be safe", HooksOf<OverloadsUpdate>(), HookBit(Hook::Update)},
        {"application events and the fixed step", HooksOf<Listener>(),
         static_cast<HookMask>(HookBit(Hook::ApplicationFocus) | HookBit(Hook::ApplicationPause) |
                               HookBit(Hook::ApplicationQuit) | HookBit(Hook::FixedUpdate))},
        {"the transform", HooksOf<Transform>(), 0},
        {"the rectangle transform", HooksOf<RectTransform>(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.name;
}

TEST(ComponentHooks, AComponentWithoutPerFrameHooksIsInNoFrameListAndStillLivesItsLifecycle) {
    Log log;
    World world;
    // With Q below this makes 101 live components, the number of Starts expected after the first
    // Step.
    for (int i = 0; i < 100; ++i)
        GameObject::Create("O" + std::to_string(i)).AddComponent<Quiet>().log = &log;
    auto& quiet = GameObject::Create("Q").AddComponent<Quiet>();
    quiet.log = &log;
    log.clear();
    quiet.Awake();  // what AddComponent ran, before the log was set
    quiet.OnEnable();
    for (Hook hook : {Hook::FixedUpdate, Hook::Update, Hook::LateUpdate, Hook::ApplicationFocus,
                      Hook::ApplicationPause, Hook::ApplicationQuit})
        EXPECT_EQ(world.CountCalled(hook), 0u) << static_cast<int>(hook);
    log.clear();
    world.Step(0.02);
    ASSERT_EQ(log.size(), 101u);  // each Start, once
    log.clear();
    world.Step(0.02);
    EXPECT_TRUE(log.empty());
    // Destroy may wait for the end of the frame, so the log is read after one more Step. The 100
    // other objects stay silent.
    Object::Destroy(&quiet.gameObject());
    world.Step(0.02);
    EXPECT_EQ(log, (Log{"OnDisable", "OnDestroy"}));
}

TEST(ComponentHooks, AQuietComponentGetsItsCreationHooksInOrder) {
    Log log;
    World world;
    auto& go = GameObject::Create("Q");
    // The log goes in through the constructor, so hooks run inside AddComponent would be recorded
    // too. The final list fixes the order and that each hook runs once, not whether Awake waits
    // for activation.
    go.SetActive(false);
    go.AddComponent<Quiet>(&log);
    go.SetActive(true);
    world.Step(0.02);
    Object::DestroyImmediate(&go);
    EXPECT_EQ(log, (Log{"Awake", "OnEnable", "Start", "OnDisable", "OnDestroy"}));
}

TEST(ComponentHooks, AnInheritedOverrideIsCalledAndLeavesTheListWithItsComponent) {
    World world;
    auto& go = GameObject::Create("U");
    auto& inherited = go.AddComponent<InheritsItsUpdate>();
    auto& other = GameObject::Create("V").AddComponent<Updater>();
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_EQ(inherited.updates, 2);
    EXPECT_EQ(world.CountCalled(Hook::Update), 2u);
    Object::DestroyImmediate(&inherited);
    // The count drops as soon as the component is destroyed, without a Step. The next frame then
    // still reaches the other one, whose third update brings it to 3.
    EXPECT_EQ(world.CountCalled(Hook::Update), 1u);
    world.Step(0.02);
    EXPECT_EQ(other.updates, 3);
}

TEST(ComponentHooks, TheRegistryKnowsTheHooksOfTypesRegisteredByTypeAndAssumesAllOtherwise) {
    ComponentRegistry::Register<Quiet>("HooksTest.Quiet");
    // The factory returns a plain Component pointer, so the registry cannot see that it makes an
    // Updater.
    ComponentRegistry::Register("HooksTest.Opaque", [] { return std::unique_ptr<Component>(new Updater()); });
    World world;
    auto& go = GameObject::Create("R");
    go.Attach(ComponentRegistry::Create("HooksTest.Quiet"));
    EXPECT_EQ(world.CountCalled(Hook::Update), 0u);
    // The cast holds because the factory above makes an Updater.
    auto& opaque = static_cast<Updater&>(go.Attach(ComponentRegistry::Create("HooksTest.Opaque")));
    EXPECT_EQ(world.CountCalled(Hook::Update), 1u);
    // This line tells the two cases apart: Updater overrides Update but not the quit hook, so it
    // can be on the quit list only because all hooks were assumed.
    EXPECT_EQ(world.CountCalled(Hook::ApplicationQuit), 1u);
    world.Step(0.02);
    world.SendQuit();  // the base hook runs and does nothing
    EXPECT_EQ(opaque.updates, 1);
}
