// Scene and template documents: references by path in either direction, errors that leave nothing behind.
#include <gtest/gtest.h>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace Engine;

namespace {

// Builds objects from scene and template documents and checks the hierarchy, references and errors
// that result. Linker reads a reference and a label from its fields and records in Awake whether
// the reference was already set, which shows that references are resolved before the hooks run.
// Load replaces the current scene except for objects marked to survive, Add returns the objects it
// created, and Instantiate copies a template under a parent. The later tests compose deep
// documents from small text builders to probe two separate limits, 256 nested objects and 1024
// nested arrays and objects; a refused document must leave no objects behind.
struct Linker : Component {
    Ref<GameObject> target;
    std::string label;
    bool targetSeenInAwake = false;
    std::string TypeName() const override { return "Linker"; }
    void Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) override {
        ctx.Read(f, "target", target);
        ctx.Read(f, "label", label);
    }
    void Awake() override { targetSeenInAwake = static_cast<bool>(target); }
};

class SceneLoaderTest : public ::testing::Test {
protected:
    // Has to come before any document names the type, as an unregistered type is an error.
    void SetUp() override { ComponentRegistry::Register<Linker>("Linker"); }
    World world;
};

}  // namespace

TEST_F(SceneLoaderTest, ReferencesResolveWhateverTheOrderAndBeforeAnyCreationHook) {
    // A is listed before B, so its target "B/Child" lies further on in the document.
    auto doc = nlohmann::json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "Linker", "fields": {"target": "B/Child", "label": "a"}}]},
        {"name": "B", "active": false, "surviveSceneLoad": true, "children": [{"name": "Child", "tag": "T"}]}
    ]})");
    SceneLoader::Load(doc);
    auto* a = GameObject::Find("A");
    ASSERT_NE(a, nullptr);
    auto* linker = a->GetComponent<Linker>();
    ASSERT_NE(linker, nullptr);
    EXPECT_TRUE(linker->targetSeenInAwake);
    EXPECT_EQ(linker->target->name(), "Child");
    EXPECT_EQ(linker->target->tag(), "T");
    EXPECT_EQ(linker->label, "a");
    // Child carries no flag of its own; it is inactive through its parent B.
    EXPECT_FALSE(linker->target->activeInHierarchy());

    SceneLoader::Load(nlohmann::json::parse(R"({"objects": [{"name": "C"}]})"));
    EXPECT_EQ(world.roots().size(), 2u);  // B survived, A was replaced by C
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

TEST_F(SceneLoaderTest, TemplatesResolveTheirOwnPathsPerCopy) {
    auto tpl = nlohmann::json::parse(R"({"object": {"name": "Item", "rect": true,
        "components": [{"type": "Linker", "fields": {"target": "./Icon"}}],
        "children": [{"name": "Icon", "rect": true, "transform": {"sizeDelta": [32, 16]}}]}})");
    auto& parent = GameObject::Create("List");
    GameObject* first = SceneLoader::Instantiate(tpl, &parent);
    GameObject* second = SceneLoader::Instantiate(tpl, &parent);
    ASSERT_TRUE(first && second);
    // Compares addresses: both copies have an "Icon", and each must point at its own.
    EXPECT_EQ(first->GetComponent<Linker>()->target.get(), &first->transform().Find("Icon")->gameObject());
    EXPECT_EQ(second->GetComponent<Linker>()->target.get(), &second->transform().Find("Icon")->gameObject());
    EXPECT_EQ(second->transform().Find("Icon")->gameObject().rectTransform()->sizeDelta(), (Vector2{32, 16}));
}

TEST_F(SceneLoaderTest, BadDocumentsAreErrorsAndLeaveNothingBehind) {
    // Several of these fail only after valid objects have been read, so the loader has something
    // to undo.
    const char* cases[] = {
        R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "NoSuchType"}]}]})",
        R"({"things": []})",
        R"({"objects": [{"name": "A", "components": [{"type": "Linker", "fields": {"label": 5}}]}, 7]})",
        // Undoing it destroys A with its child, which the list of created objects holds as well.
        R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "NoSuchType"}]}]}]})",
    };
    for (const char* text : cases) {
        EXPECT_THROW(SceneLoader::Add(nlohmann::json::parse(text)), SceneError) << text;
        EXPECT_TRUE(world.roots().empty()) << text;
    }
    EXPECT_THROW(SceneLoader::LoadFile("/nonexistent/scene.json"), SceneError);
}

namespace {
// `levels` arrays, one inside the other.
std::string NestedArrays(int levels) {
    // NestedArrays(3) gives [[[]]].
    return std::string(levels, '[') + std::string(levels, ']');
}

// A chain of `levels` objects, each the only child of the one before, as a document's "objects" entry.
std::string NestedObjects(int levels) {
    // Objects are named by depth, so NestedObjects(2) is L1 holding L2. Each object costs two
    // document levels, its own braces and its "children" array.
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"({"name": "L)" + std::to_string(i + 1) + R"(", "children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
}

std::string SceneOf(const std::string& objects) {
    return R"({"objects": [)" + objects + "]}";
}

// Linker does not read "deep", so the value matters only for its nesting.
std::string SceneWithField(const std::string& value) {
    return SceneOf(R"({"name": "A", "components": [{"type": "Linker", "fields": {"deep": )" + value + "}}]}");
}

// Counts the object itself, so a root has depth 1. `created` must not be empty.
int DepthOfLastObject(const std::vector<GameObject*>& created) {
    int depth = 0;
    for (GameObject* o = created.back(); o; o = o->parent()) ++depth;
    return depth;
}
}  // namespace

TEST_F(SceneLoaderTest, DocumentsUpToTheNestingLimitsLoad) {
    auto created =
        SceneLoader::Add(SceneLoader::Parse(SceneOf(NestedObjects(SceneLoader::MaxObjectDepth)), "t"));
    ASSERT_EQ(created.size(), size_t(SceneLoader::MaxObjectDepth));
    EXPECT_EQ(DepthOfLastObject(created), SceneLoader::MaxObjectDepth);
    EXPECT_EQ(created.back()->name(), "L256");

    // The field's value starts below six levels ({ objects [ { components [ { fields {): 1018 more fit.
    std::string deepest = NestedArrays(SceneLoader::MaxDocumentDepth - 6);
    EXPECT_NO_THROW(SceneLoader::Add(SceneLoader::Parse(SceneWithField(deepest), "t")));
    EXPECT_NO_THROW(SceneLoader::Parse(NestedArrays(SceneLoader::MaxDocumentDepth), "t"));
}

TEST_F(SceneLoaderTest, DeeperTextIsRefusedWhileParsing) {
    // The second case is 1 + 1024 = 1025 levels, showing that objects and arrays count together.
    // The last is 2 x 20000 + 2 = 40002 levels and meets the document limit, not the object one.
    const std::string cases[] = {
        NestedArrays(SceneLoader::MaxDocumentDepth + 1),
        "{\"a\":" + NestedArrays(SceneLoader::MaxDocumentDepth) + "}",
        NestedArrays(200000),
        SceneOf(NestedObjects(20000)),
    };
    for (const auto& text : cases) {
        try {
            SceneLoader::Parse(text, "scene file x.json");
            // Reached only when nothing was thrown; the text is cut short because it can be
            // hundreds of thousands of characters long.
            ADD_FAILURE() << "accepted " << text.substr(0, 40);
        } catch (const SceneError& e) {
            // The message opens with the name passed to Parse, so the reader learns which source
            // was refused.
            EXPECT_EQ(std::string(e.what()),
                      "scene file x.json nests arrays and objects deeper than 1024 levels");
        }
    }
    EXPECT_THROW(SceneLoader::Parse(R"({"objects": [)", "t"), SceneError);  // not JSON is still its own error
}

TEST_F(SceneLoaderTest, DeeperDocumentsAreErrorsAndLeaveNothingBehind) {
    // Documents built without the limit (as another reader may have parsed them) are measured before use.
    auto unchecked = [](const std::string& text) { return nlohmann::json::parse(text); };
    // 257 objects make only 2 x 257 + 2 = 516 levels, so the object limit alone can refuse the
    // first case. In the third, 1019 arrays below six levels make 1025, one too many.
    const std::pair<nlohmann::json, const char*> cases[] = {
        {unchecked(SceneOf(NestedObjects(SceneLoader::MaxObjectDepth + 1))),
         "object \"L257\" is nested deeper than 256 levels"},
        {unchecked(SceneOf(NestedObjects(20000))), "deeper than 1024 levels"},
        {unchecked(SceneWithField(NestedArrays(SceneLoader::MaxDocumentDepth - 5))),
         "deeper than 1024 levels"},
        {unchecked(SceneWithField(NestedArrays(100000))), "deeper than 1024 levels"},
    };
    for (const auto& [document, reason] : cases) {
        try {
            SceneLoader::Add(document);
            ADD_FAILURE() << "accepted: " << reason;
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
        EXPECT_TRUE(world.roots().empty()) << reason;
        // Load must refuse the same documents as Add.
        EXPECT_THROW(SceneLoader::Load(document), SceneError) << reason;
        EXPECT_TRUE(world.roots().empty()) << reason;
    }
}

TEST_F(SceneLoaderTest, TemplatesNestedPastTheLimitAreErrorsAndLeaveTheParentAsItWas) {
    auto& parent = GameObject::Create("List");
    const std::string cases[] = {
        R"({"object": )" + NestedObjects(SceneLoader::MaxObjectDepth + 1) + "}",
        R"({"object": )" + NestedObjects(20000) + "}",
        NestedObjects(20000),  // a bare object template
    };
    for (const auto& text : cases) {
        EXPECT_THROW(SceneLoader::Instantiate(nlohmann::json::parse(text), &parent), SceneError);
        // The parent existed before the call, so a partly built copy would show here as a child.
        EXPECT_EQ(parent.transform().childCount(), 0);
    }
    // The limit is measured within the template: its 256 levels are accepted even though hanging
    // them under List puts the deepest object at 257.
    GameObject* copy = SceneLoader::Instantiate(
        nlohmann::json::parse(R"({"object": )" + NestedObjects(SceneLoader::MaxObjectDepth) + "}"), &parent);
    ASSERT_NE(copy, nullptr);
    // Only the copy's top object is a direct child.
    EXPECT_EQ(parent.transform().childCount(), 1);
}
