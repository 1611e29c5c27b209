// The immediate-mode line list: pairs, colours, targets and passes; materials' shaders; post-render hooks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/Debug.h"
#include "engine/GL.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Shader.h"
#include "engine/World.h"

using namespace Engine;

namespace {

// Copies each list out of the span, so the test can read it after the call without relying on the
// caller's storage. One entry per call also makes the size a count of the lists handed over.
struct Recorder : GL::Target {
    std::vector<std::vector<GL::LineVertex>> lists;
    void DrawLines(std::span<const GL::LineVertex> v) override { lists.emplace_back(v.begin(), v.end()); }
};

const Shader* LineShader() {
    return Shader::Find("Helper/DrawLines");
}

}  // namespace

TEST(GL, EndHandsOverWholePairsInTheColourGivenBeforeEachVertex) {
    Recorder target;
    GL::TargetScope scope(target);
    // Must come after the scope is opened, since a new target starts without a pass.
    GL::SetPass(LineShader());
    GL::Begin(GL::LINES);
    GL::Vertex3(0, 0, 0);
    GL::Color({1, 0, 0, 1});
    GL::Vertex3(1, 0, 0);
    GL::Vertex3(2, 0, 0);
    // All three vertices are pending until End, which hands over the first two and drops the
    // third. The colour set after the first applies to those that follow: green is 1 for the first
    // and 0 for the second.
    EXPECT_EQ(GL::pendingVertices(), 3u);
    GL::End();
    ASSERT_EQ(target.lists.size(), 1u);
    ASSERT_EQ(target.lists[0].size(), 2u);  // the odd last vertex has no partner
    EXPECT_EQ(target.lists[0][0].color.r, 1);
    EXPECT_EQ(target.lists[0][0].color.g, 1);  // white at first
    EXPECT_EQ(target.lists[0][1].color.g, 0);
    EXPECT_EQ(target.lists[0][1].position.x, 1);
    // Outside a list vertices are dropped; a list of other mode is refused.
    GL::Vertex3(5, 5, 5);
    EXPECT_EQ(GL::pendingVertices(), 0u);
    // 7 is not GL::LINES, so no list opens, both vertices are dropped and End hands nothing over:
    // the target still has the one list from before.
    GL::Begin(7);
    GL::Vertex3(0, 0, 0);
    GL::Vertex3(1, 1, 1);
    GL::End();
    EXPECT_EQ(target.lists.size(), 1u);
}

TEST(GL, ListsGoToTheInnermostTargetAndNowhereOutsideOne) {
    Recorder outer, inner;
    auto drawPair = [] {
        GL::Begin(GL::LINES);
        GL::Vertex3(0, 0, 0);
        GL::Vertex3(1, 0, 0);
        GL::End();
    };
    // Set outside any target, so it is held by GL itself and comes back when the scopes below have
    // ended.
    GL::SetPass(LineShader());
    drawPair();  // no target: drawn nowhere, nothing breaks
    {
        GL::TargetScope a(outer);
        EXPECT_EQ(GL::pass(), nullptr);  // each target starts without a pass
        GL::SetPass(LineShader());
        {
            GL::TargetScope b(inner);
            GL::SetPass(LineShader());
            drawPair();
        }
        // The inner scope has ended, so the next list goes to outer again. No new SetPass is
        // needed, because the scope restored the pass along with the target.
        EXPECT_EQ(GL::pass(), LineShader());  // the outer one's pass comes back
        drawPair();
    }
    EXPECT_EQ(inner.lists.size(), 1u);
    EXPECT_EQ(outer.lists.size(), 1u);
    // GL's state belongs to no object of this test and would last beyond it, so the pass set at
    // the start is cleared.
    GL::SetPass(nullptr);
}

TEST(Material, ItsShaderComesFromItsMakingOrFromItsDocument) {
    EXPECT_EQ(Shader::Find("Unknown/Shader"), nullptr);
    ASSERT_NE(LineShader(), nullptr);
    EXPECT_TRUE(LineShader()->drawsFlatLines());
    Material made(LineShader());
    EXPECT_EQ(made.shader(), LineShader());
    // A material made from a shader also gets a document that names it, so both ways of making one
    // can be read alike.
    EXPECT_EQ(made.json()["shader"], "Helper/DrawLines");
    EXPECT_EQ(made.hideFlags, HideFlags::None);
    EXPECT_EQ(Material("packed", R"({"shader":"Helper/DrawLines","color":[1,1,1,1]})").shader(),
              LineShader());
    // An unknown shader name, no shader entry, a document that is no object and text that does not
    // parse: each gives a null shader and no exception.
    for (const char* document : {R"({"shader":"Other"})", R"({"color":1})", "[1]", "not json"})
        EXPECT_EQ(Material("packed", document).shader(), nullptr) << document;
    Recorder target;
    GL::TargetScope scope(target);
    // Without a shader SetPass reports false and leaves the current pass as it was, here null.
    EXPECT_FALSE(Material("packed", R"({"shader":"Other"})").SetPass(0));
    EXPECT_EQ(GL::pass(), nullptr);
    EXPECT_TRUE(made.SetPass(0));
    EXPECT_EQ(GL::pass(), LineShader());
}

namespace {
struct PostRenderer : Component {
    int calls = 0;
    std::string TypeName() const override { return "PostRenderer"; }
    void OnPostRender() override { ++calls; }
};
struct Bystander : Component {
    std::string TypeName() const override { return "Bystander"; }
    void Update() override {}
};
}  // namespace

TEST(PostRender, ReachesTheStartedEnabledComponentsOfAnActiveObjectThatHaveIt) {
    // The mask belongs to the type and needs no instance. Overriding OnPostRender sets the bit;
    // Bystander overrides only Update and lacks it.
    EXPECT_TRUE(HooksOf<PostRenderer>() & HookBit(Hook::PostRender));
    EXPECT_FALSE(HooksOf<Bystander>() & HookBit(Hook::PostRender));
    World world;
    GameObject& go = GameObject::Create("Camera");
    auto& a = go.AddComponent<PostRenderer>();
    auto& b = go.AddComponent<PostRenderer>();
    go.AddComponent<Bystander>();
    World::SendPostRender(go);
    EXPECT_EQ(a.calls, 0);  // not started yet
    // This frame starts both components, after which only the disabling of b keeps it from being
    // called.
    world.Step(0.02);
    b.SetEnabled(false);
    World::SendPostRender(go);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 0);
    go.SetActive(false);
    World::SendPostRender(go);
    EXPECT_EQ(a.calls, 1);
    // The world's frame never calls it on its own.
    go.SetActive(true);
    // The component is active, enabled and started again, so the count could rise if the frame
    // sent the hook; it stays 1.
    world.Step(0.02);
    EXPECT_EQ(a.calls, 1);
}
