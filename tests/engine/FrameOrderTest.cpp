// Lifecycle and frame order of components, as the frame loop runs them.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/World.h"

using namespace Engine;

namespace {

// Appends one entry per hook to a log it does not own, so the log must outlive the component. The
// id tells several recorders in one log apart.
struct Recorder : Component {
    std::vector<std::string>* log;
    std::string id;
    Recorder(std::vector<std::string>* l, std::string i) : log(l), id(std::move(i)) {}
    std::string TypeName() const override { return "Recorder"; }
    void Awake() override { log->push_back(id + ".Awake"); }
    void OnEnable() override { log->push_back(id + ".OnEnable"); }
    void Start() override { log->push_back(id + ".Start"); }
    void FixedUpdate() override { log->push_back(id + ".FixedUpdate"); }
    void Update() override {
        log->push_back(id + ".Update");
        // Every Update starts a new coroutine, so each frame with an Update leaves one Task entry
        // for the following frame.
        StartCoroutine(ResumeOnce());
    }
    void LateUpdate() override { log->push_back(id + ".LateUpdate"); }
    void OnDisable() override { log->push_back(id + ".OnDisable"); }
    void OnDestroy() override { log->push_back(id + ".OnDestroy"); }
    // Suspends before it logs anything; the entry appears only when the frame loop resumes it in a
    // later frame.
    Task ResumeOnce() {
        co_await NextFrame{};
        log->push_back(id + ".Task");
    }
};

}  // namespace

TEST(FrameOrder, CreationHooksRunAtOnceAndStartBeforeTheFirstUpdate) {
    std::vector<std::string> log;  // outlives the world, whose teardown still calls hooks
    // Create is given no world, yet the objects it makes are run by this one, so the world has to
    // exist before the first Create.
    World world;
    auto& go = GameObject::Create("A");
    go.AddComponent<Recorder>(&log, "a");
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    log.clear();
    // 0.02 is long enough for one fixed step. No Task entry appears, because the coroutine started
    // in this frame's Update waits for the next frame.
    world.Step(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST(FrameOrder, FixedStepsThenUpdatesThenTasksThenAfterFrameUpdates) {
    std::vector<std::string> log;  // outlives the world, whose teardown still calls hooks
    World world;
    GameObject::Create("A").AddComponent<Recorder>(&log, "a");
    world.Step(0.01);  // no fixed step falls in this frame
    // Drops the entries of the first frame, including Start, but the coroutine its Update started
    // is still waiting. It gives the single Task entry below; the one started by the second
    // frame's Update is not due yet.
    log.clear();
    world.Step(0.03);  // 0.04 accumulated: two fixed steps
    EXPECT_EQ(log, (std::vector<std::string>{"a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.Task",
                                             "a.LateUpdate"}));
}

TEST(FrameOrder, DeactivationDisablesAndReactivationEnablesWithoutASecondAwake) {
    std::vector<std::string> log;  // outlives the world, whose teardown still calls hooks
    World world;
    auto& parent = GameObject::Create("P");
    auto& child = GameObject::Create("C", &parent);
    child.AddComponent<Recorder>(&log, "c");
    // Drops the Awake and OnEnable that AddComponent ran at once, so the log holds only what the
    // activation changes cause.
    log.clear();
    // Only the parent is switched off; the child follows through the hierarchy and its component
    // gets OnDisable.
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // A frame passes while the child is inactive and adds nothing to the log: neither Start nor
    // Update runs.
    world.Step(0.02);
    parent.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
}

TEST(FrameOrder, ObjectsCreatedInactiveAwakeOnlyWhenActivated) {
    std::vector<std::string> log;  // outlives the world, whose teardown still calls hooks
    World world;
    auto& parent = GameObject::Create("P");
    parent.SetActive(false);
    // The new object is active itself but sits below an inactive parent, so even Awake is held
    // back until the parent is activated.
    GameObject::Create("C", &parent).AddComponent<Recorder>(&log, "c");
    EXPECT_TRUE(log.empty());
    parent.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST(FrameOrder, DestroyWaitsForTheEndOfTheFrameAndRefsThenReadNull) {
    std::vector<std::string> log;  // outlives the world, whose teardown still calls hooks
    World world;
    auto& parent = GameObject::Create("P");
    auto& child = GameObject::Create("C", &parent);
    child.AddComponent<Recorder>(&log, "c");
    // These refs do not keep their objects alive; they turn null once the objects are gone, which
    // lets the test look at them after the frame.
    Ref<GameObject> parentRef(parent), childRef(child);
    // Only marks the parent. The child is never named here, but goes with it at the end of the
    // frame.
    Object::Destroy(&parent);
    EXPECT_TRUE(parentRef);                     // still there until the frame ends
    EXPECT_EQ(GameObject::Find("P"), &parent);  // and still findable by name
    log.clear();
    world.Step(0.02);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(GameObject::Find("P"), nullptr);
    // The frame may log other hooks before the teardown, so only the last two entries are
    // compared. The assertion stops the test before the index could run below zero.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "c.OnDisable");
    EXPECT_EQ(log.back(), "c.OnDestroy");
}

TEST(FrameOrder, DestroyImmediateRemovesAtOnce) {
    World world;
    auto& go = GameObject::Create("X");
    Ref<GameObject> ref(go);
    // No Step follows: the ref reads null and the root is gone as soon as the call returns. The
    // reference go must not be used after it.
    Object::DestroyImmediate(&go);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(world.roots().empty());
}

TEST(FrameOrder, FocusPauseAndQuitReachEnabledComponents) {
    // Logs the flag as a word, so one list shows both which message came and its value. The list
    // lives in the component and must be read while the world exists.
    struct App : Component {
        std::vector<std::string> seen;
        std::string TypeName() const override { return "App"; }
        void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
        void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
        void OnApplicationQuit() override { seen.push_back("quit"); }
    };
    World world;
    auto& app = GameObject::Create("A").AddComponent<App>();
    world.Step(0.02);
    world.SendFocus(false);
    world.SendPause(true);
    world.SendPause(false);
    world.SendQuit();
    EXPECT_EQ(app.seen, (std::vector<std::string>{"blur", "pause", "resume", "quit"}));
}

TEST(SceneGraph, FindByNamePathAndTag) {
    World world;
    auto& city = GameObject::Create("City");
    auto& cams = GameObject::Create("Cameras", &city);
    auto& line = GameObject::Create("LineCamera", &cams);
    line.SetTag("UICamera");
    auto& hidden = GameObject::Create("Hidden", &city);
    hidden.SetActive(false);
    EXPECT_EQ(GameObject::Find("City/Cameras/LineCamera"), &line);
    // A name without a slash is searched for at any depth, here two levels below the root, while a
    // path has to match level by level.
    EXPECT_EQ(GameObject::Find("LineCamera"), &line);
    EXPECT_EQ(GameObject::Find("City/Nope"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("UICamera"), &line);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);                   // inactive objects are not found
    EXPECT_EQ(city.transform().Find("Hidden"), &hidden.transform());  // but children are, by path
    EXPECT_EQ(line.GetSiblingIndex(), 0);
    EXPECT_EQ(hidden.GetSiblingIndex(), 1);
    // Moves Hidden from index 1 to the front, which pushes Cameras from 0 to 1. Inactive objects
    // take part in the order too.
    hidden.SetSiblingIndex(0);
    EXPECT_EQ(cams.GetSiblingIndex(), 1);
}

TEST(SceneGraph, ClearSceneKeepsObjectsThatSurviveSceneLoads) {
    World world;
    auto& keep = GameObject::Create("Keep");
    keep.DontDestroyOnLoad();
    // Its reference is not kept, since ClearScene destroys the object.
    GameObject::Create("Drop");
    world.ClearScene();
    ASSERT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(world.roots()[0], &keep);
}
