// Object templates as inert trees outside the scene, and Instantiate's copies: hooks, fields, activation,
// references inside and outside the copied tree, and the template's end with its asset.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Asset.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/ObjectTemplate.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/SceneSaveContext.h"
#include "engine/World.h"

using namespace Engine;

namespace {

// One log for all recorders, built on first use. It outlives each test's world and carries over
// between tests, so SetUp has to clear it.
std::vector<std::string>& HookLog() {
    static std::vector<std::string> log;
    return log;
}

// Logs its hooks under its label; carries one value, an object reference, a component reference and an
// asset reference.
struct Recorder : Component {
    std::string label;
    int value = 0;
    Ref<GameObject> target;
    Ref<Recorder> peer;
    Ref<Asset> picture;
    std::string TypeName() const override { return "Recorder"; }
    // Reads the same five keys that Serialize writes. A key present in only one of the two would
    // lose its field when a component is written and read back.
    void Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) override {
        ctx.Read(f, "label", label);
        ctx.Read(f, "value", value);
        ctx.Read(f, "target", target);
        // The document names an object, as in "./Icon", and the reference goes to the component of
        // the field's type on it. A plain Read is for references to the object itself.
        ctx.ReadComponent(f, "peer", peer);
        ctx.ReadAsset(f, "picture", picture);
    }
    void Serialize(nlohmann::json& f, SceneSaveContext& ctx) const override {
        ctx.Write(f, "label", label);
        ctx.Write(f, "value", value);
        ctx.Write(f, "target", target);
        ctx.WriteComponent(f, "peer", peer);
        ctx.WriteAsset(f, "picture", picture);
    }
    // The label is part of the entry, so it must be read from the document before this hook runs;
    // otherwise the entry would be just ".Awake".
    void Awake() override { HookLog().push_back(label + ".Awake"); }
    void OnEnable() override { HookLog().push_back(label + ".OnEnable"); }
    void Start() override { HookLog().push_back(label + ".Start"); }
    void Update() override { HookLog().push_back(label + ".Update"); }
    void OnDisable() override { HookLog().push_back(label + ".OnDisable"); }
    void OnDestroy() override { HookLog().push_back(label + ".OnDestroy"); }
};

// Not in the registry: a copy could not make it again.
struct Unregistered : Component {
    std::string TypeName() const override { return "Unregistered"; }
};

// A small tree with one child for each state: Icon is active, Hidden is an inactive object, and
// Off is an active object with a disabled component. "./Icon" starts from the object that holds
// the component, so both references stay inside the tree.
const char* kCell = R"({"object": {"name": "Cell", "tag": "CellTag", "layer": 5, "rect": true,
    "transform": {"anchoredPosition": [3, 4], "sizeDelta": [30, 40], "localScale": [2, 2, 2]},
    "components": [{"type": "Recorder", "fields": {"label": "root", "value": 7, "target": "./Icon",
                                                   "peer": "./Icon"}}],
    "children": [
        {"name": "Icon", "rect": true, "components": [{"type": "Recorder", "fields": {"label": "icon"}}]},
        {"name": "Hidden", "active": false,
         "components": [{"type": "Recorder", "fields": {"label": "hidden"}}]},
        {"name": "Off", "components": [{"type": "Recorder", "enabled": false, "fields": {"label": "off"}}]}
    ]}})";

class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The document names component types by string, so the type must be registered before a
        // template is built from it.
        ComponentRegistry::Register<Recorder>("Recorder");
        HookLog().clear();
    }
    // The callbacks capture locals of the test by reference. Clearing them here comes before the
    // fixture's world is destroyed, so nothing logged during that teardown reaches a finished
    // test.
    void TearDown() override { Debug::ClearLogCallback(); }
    // Builds a template from the document; the tree stays outside the scene's roots. The caller
    // gets a reference and does not own it.
    GameObject& Template(const char* text = kCell) {
        GameObject* t = SceneLoader::BuildTemplate(nlohmann::json::parse(text));
        EXPECT_NE(t, nullptr);
        return *t;
    }
    // As a member it exists before SetUp and is destroyed after TearDown, so it spans the whole
    // test.
    World world;
};

}  // namespace

TEST_F(InstantiateTest, ATemplateRunsNoHookIsFoundByNoSearchAndOutlivesSceneLoads) {
    GameObject& cell = Template();
    Ref<GameObject> ref(cell);
    EXPECT_TRUE(cell.inert());
    EXPECT_TRUE(cell.transform().Find("Icon")->gameObject().inert()) << "its parts are inert too";
    for (int i = 0; i < 3; ++i) world.Step(0.02);
    // On a live object each of these switches would run hooks: the top is turned off and on, the
    // disabled component enabled and the inactive child activated.
    cell.SetActive(false);
    cell.SetActive(true);
    cell.transform().Find("Off")->gameObject().GetComponent<Recorder>()->SetEnabled(true);
    cell.transform().Find("Hidden")->gameObject().SetActive(true);
    world.Step(0.02);
    // The message is evaluated only on failure, when the log has an entry, so front() is not
    // called on an empty log.
    EXPECT_TRUE(HookLog().empty()) << HookLog().front();

    EXPECT_EQ(GameObject::Find("Cell"), nullptr);
    EXPECT_EQ(GameObject::Find("Icon"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("CellTag"), nullptr);
    EXPECT_TRUE(world.roots().empty());

    // Loading replaces the scene's objects; the ref then shows that the template was not among
    // them.
    SceneLoader::Load(nlohmann::json::parse(R"({"objects": [{"name": "Next"}]})"));
    world.Step(0.02);
    EXPECT_TRUE(ref) << "a scene load leaves templates alone";
}

TEST_F(InstantiateTest, ATemplateIsNotDestroyedNorMovedByScripts) {
    GameObject& cell = Template();
    Ref<GameObject> ref(cell);
    auto& scene = GameObject::Create("Scene");
    std::vector<std::string> errors;
    Debug::SetLogCallback([&](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Error) errors.push_back(m);
    });
    // Four requests, each refused with one error: the whole tree, a component at once, the same
    // component at the end of the frame, and a child object.
    Object::Destroy(&cell);
    Object::DestroyImmediate(cell.GetComponent<Recorder>());
    Object::Destroy(cell.GetComponent<Recorder>());
    Object::Destroy(&cell.transform().Find("Icon")->gameObject());
    // Gives the deferred requests a frame's end at which they would take effect.
    world.Step(0.02);
    EXPECT_TRUE(ref);
    EXPECT_NE(cell.GetComponent<Recorder>(), nullptr);
    // The refusal comes at the call itself: the component is not even marked for destruction.
    EXPECT_FALSE(cell.GetComponent<Recorder>()->destroyRequested());
    EXPECT_NE(cell.transform().Find("Icon"), nullptr);
    EXPECT_EQ(errors.size(), 4u);

    // Tries each way across the border: the template's top into the scene, a part of it into the
    // scene, and a scene object under the template. None changes a parent.
    cell.SetParent(&scene);
    cell.transform().Find("Icon")->gameObject().SetParent(&scene);
    scene.SetParent(&cell);
    EXPECT_EQ(cell.parent(), nullptr);
    EXPECT_EQ(scene.parent(), nullptr);
    EXPECT_EQ(scene.children().size(), 0u);
    EXPECT_TRUE(HookLog().empty());
}

TEST_F(InstantiateTest, ACopyIsLiveWithFieldsActivationAndHooksAsAfterASceneLoad) {
    GameObject& cell = Template();
    auto& list = GameObject::Create("List", nullptr, true);
    GameObject& copy = Instantiate(cell, &list.transform());

    EXPECT_FALSE(copy.inert());
    EXPECT_EQ(copy.parent(), &list);
    EXPECT_EQ(copy.name(), "Cell");
    EXPECT_EQ(copy.tag(), "CellTag");
    EXPECT_EQ(copy.layer(), 5);
    ASSERT_NE(copy.rectTransform(), nullptr);
    EXPECT_EQ(copy.rectTransform()->anchoredPosition(), (Vector2{3, 4}));
    EXPECT_EQ(copy.rectTransform()->sizeDelta(), (Vector2{30, 40}));
    EXPECT_EQ(copy.transform().localScale(), (Vector3{2, 2, 2}));
    // The template has the same tag, but only the live copy is found.
    EXPECT_EQ(GameObject::FindWithTag("CellTag"), &copy);
    ASSERT_EQ(copy.transform().childCount(), 3);
    EXPECT_FALSE(copy.transform().Find("Hidden")->gameObject().activeSelf());
    EXPECT_FALSE(copy.transform().Find("Off")->gameObject().GetComponent<Recorder>()->enabled());

    // Awake and OnEnable at once, top first; the inactive object's and the disabled component's wait.
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"root.Awake", "root.OnEnable", "icon.Awake",
                                                   "icon.OnEnable", "off.Awake"}));
    HookLog().clear();
    // Both Start calls come before the first Update. Hidden and Off add nothing, since one object
    // is inactive and the other's component is disabled.
    world.Step(0.02);
    EXPECT_EQ(HookLog(),
              (std::vector<std::string>{"root.Start", "icon.Start", "root.Update", "icon.Update"}));

    auto* root = copy.GetComponent<Recorder>();
    EXPECT_EQ(root->value, 7);
    EXPECT_EQ(root->label, "root");

    // The copy changes alone; the template is untouched and still inert.
    root->value = 9;
    EXPECT_EQ(cell.GetComponent<Recorder>()->value, 7);
    EXPECT_TRUE(cell.inert());
}

TEST_F(InstantiateTest, ReferencesIntoTheTreePointAtTheCopyOthersAtTheSameTargets) {
    auto& outside = GameObject::Create("Outside");
    auto& outsideRecorder = outside.AddComponent<Recorder>();
    auto& original = GameObject::Create("Original");
    auto& first = GameObject::Create("Item", &original);
    auto& second = GameObject::Create("Item", &original);  // a namesake: a path would name the first
    // Sits below the second Item. The path Original/Item/Deep would lead through the first one, so
    // the copy has to match objects by their place in the tree and not by name.
    auto& deep = GameObject::Create("Deep", &second);
    auto& top = original.AddComponent<Recorder>();
    top.label = "top";
    top.target = &deep;           // below a later namesake
    top.peer = &outsideRecorder;  // outside the tree
    auto& onFirst = first.AddComponent<Recorder>();
    onFirst.label = "first";
    onFirst.target = &outside;
    auto& secondOfTwo = first.AddComponent<Recorder>();  // a second Recorder on one object
    secondOfTwo.label = "second-of-two";
    auto& onDeep = deep.AddComponent<Recorder>();
    onDeep.label = "deep";
    onDeep.target = &original;  // the top of the tree
    // Names the second of two recorders on one object, so neither the object nor the type alone
    // identifies the target.
    onDeep.peer = &secondOfTwo;

    GameObject& copy = Instantiate(original);
    ASSERT_EQ(copy.transform().childCount(), 2);
    // Children are taken by index because a search by name could not tell the two Items apart.
    GameObject& copyFirst = copy.transform().GetChild(0)->gameObject();
    GameObject& copySecond = copy.transform().GetChild(1)->gameObject();
    GameObject& copyDeep = copySecond.transform().GetChild(0)->gameObject();

    auto* copyTop = copy.GetComponent<Recorder>();
    EXPECT_EQ(copyTop->target.get(), &copyDeep);
    EXPECT_EQ(copyTop->peer.get(), &outsideRecorder);
    // The list keeps the order in which the components were added, so index 1 is the copy of
    // secondOfTwo.
    auto copyFirstRecorders = copyFirst.GetComponents<Recorder>();
    ASSERT_EQ(copyFirstRecorders.size(), 2u);
    EXPECT_EQ(copyFirstRecorders[0]->target.get(), &outside);
    auto* copyDeepRecorder = copyDeep.GetComponent<Recorder>();
    // The original referred to its own top from below; the copy's reference leads to the copy's
    // top.
    EXPECT_EQ(copyDeepRecorder->target.get(), &copy);
    EXPECT_EQ(copyDeepRecorder->peer.get(), copyFirstRecorders[1]);
    EXPECT_EQ(copyFirstRecorders[1]->label, "second-of-two");

    // The original's references are unchanged.
    EXPECT_EQ(top.target.get(), &deep);
    EXPECT_EQ(onDeep.peer.get(), &secondOfTwo);
}

TEST_F(InstantiateTest, ACopyOfACopyAndOfAnInactiveTopStayConsistent) {
    GameObject& cell = Template();
    // A template can be switched off although no hook runs, and its copies take over that state.
    cell.SetActive(false);
    GameObject& copy = Instantiate(cell);
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_TRUE(HookLog().empty()) << "nothing wakes below an inactive top";
    copy.SetActive(true);
    EXPECT_FALSE(HookLog().empty());
    // The source is now a live object and no template. The references must move on once more, to
    // the parts of this copy, and not stay with the first copy or the template.
    GameObject& again = Instantiate(copy);
    auto* r = again.GetComponent<Recorder>();
    EXPECT_EQ(r->target.get(), &again.transform().Find("Icon")->gameObject());
    EXPECT_EQ(r->peer.get(), again.transform().Find("Icon")->gameObject().GetComponent<Recorder>());
}

TEST_F(InstantiateTest, AnUncopiableComponentOrATemplateParentIsRefusedAndNothingIsMade) {
    auto& original = GameObject::Create("Original");
    // The component that cannot be copied sits on the child, so the refusal must also cover a
    // fault found below the top.
    GameObject::Create("Child", &original).AddComponent<Unregistered>();
    size_t roots = world.roots().size();
    EXPECT_THROW(Instantiate(original), SceneError);
    // No partly made copy is left among the roots, and the original still has its one child.
    EXPECT_EQ(world.roots().size(), roots);
    EXPECT_EQ(original.transform().childCount(), 1);

    GameObject& cell = Template();
    auto& plain = GameObject::Create("Plain");
    // A template cannot be the parent of a live copy. This is refused with a different exception
    // from the one for a component that cannot be copied, and the template keeps its three
    // children.
    EXPECT_THROW(Instantiate(plain, &cell.transform()), std::invalid_argument);
    EXPECT_EQ(cell.transform().childCount(), 3);
}

TEST_F(InstantiateTest, TheTemplateAssetBuildsItsTreeOnceAndTakesItAlongWhenReleased) {
    auto asset = MakeAsset("cell.template", AssetKind::ObjectTemplate, kCell);
    // MakeAsset returns the base type; the cast shows that this kind of asset gives an
    // ObjectTemplate. The pointer is borrowed and ends with the asset.
    auto* objectTemplate = dynamic_cast<ObjectTemplate*>(asset.get());
    ASSERT_NE(objectTemplate, nullptr);
    // The first call builds the tree from the document; the second returns the same pointer, so
    // changes made to the tree, such as the picture below, are kept.
    GameObject* tree = objectTemplate->object();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(objectTemplate->object(), tree);
    EXPECT_TRUE(tree->inert());

    auto picture = MakeAsset("bg.png", AssetKind::Texture, "png", 1, 1);
    // Set on the built tree because the document names no picture. The copy made next refers to
    // this same asset.
    tree->GetComponent<Recorder>()->picture = picture.get();
    GameObject& copy = Instantiate(*tree);
    EXPECT_EQ(copy.GetComponent<Recorder>()->picture.get(), picture.get()) << "assets are shared, not copied";

    // Taken before the release, since the plain pointers to the tree and the asset are no longer
    // valid after it.
    Ref<GameObject> treeRef(tree);
    Ref<GameObject> iconRef(tree->transform().Find("Icon")->gameObject());
    asset.reset();
    EXPECT_FALSE(treeRef);
    EXPECT_FALSE(iconRef);
    world.Step(0.02);
    EXPECT_EQ(copy.GetComponent<Recorder>()->value, 7) << "instances outlive their template";
    // The copy refers to its own Icon. Had it kept the template's, the reference would now read
    // null.
    EXPECT_EQ(copy.GetComponent<Recorder>()->target.get(), &copy.transform().Find("Icon")->gameObject());

    // The picture is owned here alone; the references in the copy do not keep it alive.
    picture.reset();
    EXPECT_EQ(copy.GetComponent<Recorder>()->picture.get(), nullptr) << "a released asset reads null";
}

TEST_F(InstantiateTest, ATemplateThatDoesNotBuildIsNullAndLoggedOnce) {
    // NoSuchType is not registered, so the build fails after the document itself has parsed.
    auto asset = MakeAsset("bad.template", AssetKind::ObjectTemplate,
                           R"({"object": {"name": "Bad", "components": [{"type": "NoSuchType"}]}})");
    int errors = 0;
    Debug::SetLogCallback([&](const std::string&, const std::string&, LogType t) {
        if (t == LogType::Error) ++errors;
    });
    auto* objectTemplate = dynamic_cast<ObjectTemplate*>(asset.get());
    EXPECT_EQ(objectTemplate->object(), nullptr);
    // The failure is remembered: the second call gives null without building again, which keeps
    // the count at one error.
    EXPECT_EQ(objectTemplate->object(), nullptr);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(world.roots().empty());
}

TEST_F(InstantiateTest, TheWorldsEndTakesItsTemplatesAndTheAssetAfterItIsHarmless) {
    // Asset and ref are declared outside the block so that they outlive the inner world, which
    // reverses the usual order of release.
    std::unique_ptr<Asset> asset;
    Ref<GameObject> tree;
    {
        // A second world while the fixture's still exists. The tree goes when this one ends, which
        // shows that it belonged to the inner world.
        World inner;
        asset = MakeAsset("cell.template", AssetKind::ObjectTemplate, kCell);
        tree = dynamic_cast<ObjectTemplate*>(asset.get())->object();
        ASSERT_TRUE(tree);
    }
    EXPECT_FALSE(tree);
    asset.reset();  // its tree is gone already: nothing to destroy
    EXPECT_TRUE(HookLog().empty());
}
