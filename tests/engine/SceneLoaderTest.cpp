// Scene and template documents: references by path in either direction, errors that leave nothing behind.
#include <gtest/gtest.h>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace Engine;

namespace {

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
    void SetUp() override { ComponentRegistry::Register<Linker>("Linker"); }
    World world;
};

}  // namespace

TEST_F(SceneLoaderTest, ReferencesResolveWhateverTheOrderAndBeforeAnyCreationHook) {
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
    EXPECT_EQ(first->GetComponent<Linker>()->target.get(), &first->transform().Find("Icon")->gameObject());
    EXPECT_EQ(second->GetComponent<Linker>()->target.get(), &second->transform().Find("Icon")->gameObject());
    EXPECT_EQ(second->transform().Find("Icon")->gameObject().rectTransform()->sizeDelta, (Vector2{32, 16}));
}

TEST_F(SceneLoaderTest, BadDocumentsAreErrorsAndLeaveNothingBehind) {
    const char* cases[] = {
        R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "NoSuchType"}]}]})",
        R"({"things": []})",
        R"({"objects": [{"name": "A", "components": [{"type": "Linker", "fields": {"label": 5}}]}, 7]})",
    };
    for (const char* text : cases) {
        EXPECT_THROW(SceneLoader::Add(nlohmann::json::parse(text)), SceneError) << text;
        EXPECT_TRUE(world.roots().empty()) << text;
    }
    EXPECT_THROW(SceneLoader::LoadFile("/nonexistent/scene.json"), SceneError);
}
