// The rig graphic in a scene: its document found by asset name through the rig data lookup, its starting
// animation, its state advanced by the frame's time, the pose it shows, and a document that does not read.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/SceneSaveContext.h"
#include "engine/World.h"
#include "engine/rig/RigGraphic.h"

using namespace Engine;
using namespace Engine::Rig;

namespace {

// Drives a RigGraphic through scene loading, world frames and direct calls, then checks its
// tracks, pose and logged errors. Every test loads a one-object scene whose fields name a rig
// document or hold one in place; names go through a lookup over the fixture's own map of assets.
// The lookup and the log callback are installed before anything loads and taken out after the
// test. In the circle document the root's scale is 0.5 + 2t and the slot's alpha 1 - 2t up to half
// a second, so either value tells which moment is shown.
const char* kCircle = R"({"bones": [{"name": "root"}],
    "slots": [{"name": "ring", "bone": "root", "attachment": "ring.png", "color": [1, 1, 1, 0]}],
    "animations": {"animation": {"duration": 0.5,
        "bones": {"root": {"scale": [{"time": 0, "x": 0.5, "y": 0.5}, {"time": 0.5, "x": 1.5, "y": 1.5}]}},
        "slots": {"ring": {"color": [{"time": 0, "color": [1, 1, 1, 1]}, {"time": 0.5, "color": [1, 1, 1, 0]}]}}}}})";

// The world is declared last and so destroyed first, while the assets are still alive.
struct RigGraphicTest : ::testing::Test {
    std::map<std::string, std::unique_ptr<Asset>> assets;
    // Counts misses as well as hits, so a test can tell a held document from one searched for
    // again.
    int lookups = 0;
    std::vector<std::string> errors;
    World world;

    void SetUp() override {
        ComponentRegistry::Register<RigGraphic>("RigGraphic");
        assets["circle.rig.json"] = MakeAsset("circle.rig.json", AssetKind::Text, kCircle);
        assets["broken.rig.json"] = MakeAsset("broken.rig.json", AssetKind::Text, R"({"bones": [{"x": 1}]})");
        // Hands out a borrowed pointer, as the map keeps ownership. A null for an absent name is
        // how the tests stage a document that is not there yet.
        SetRigDataLookup([this](const std::string& name) -> Asset* {
            ++lookups;
            auto it = assets.find(name);
            return it == assets.end() ? nullptr : it->second.get();
        });
        // Keeps errors only; an empty list says nothing about warnings or other messages.
        Debug::SetLogCallback([this](const std::string& m, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(m);
        });
    }
    // Both callbacks capture this fixture and would be left pointing at a destroyed object if they
    // stayed installed.
    void TearDown() override {
        Debug::ClearLogCallback();
        SetRigDataLookup(nullptr);
    }
    // `fields` is spliced in as raw text, so it must be a complete JSON object. The object's name,
    // Circle, is what the expected error messages contain.
    RigGraphic& Load(const std::string& fields) {
        const std::string scene = R"({"objects": [{"name": "Circle", "rect": true, "components": [
            {"type": "RigGraphic", "fields": )" +
                                  fields + "}]}]}";
        GameObject* root = SceneLoader::Load(nlohmann::json::parse(scene)).front();
        return *root->GetComponent<RigGraphic>();
    }
};

}  // namespace

TEST_F(RigGraphicTest, StartingAnimationPlaysFromTheSceneAndAdvancesWithTheFrames) {
    RigGraphic& rig = Load(R"({"rigData": "circle.rig.json", "animation": "animation", "loop": false,
                               "timeScale": 0.5})");
    world.Step(0.2);  // started before the frame, then 0.2 s at half speed
    TrackEntryPtr entry = rig.animationState().GetCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animationName(), "animation");
    EXPECT_NEAR(entry->trackTime(), 0.1f, 1e-5f);
    const Skeleton* posed = rig.PosedSkeleton();
    ASSERT_NE(posed, nullptr);
    // 0.1 s is a fifth of the 0.5 s animation: scale 0.5 + 0.2 x 1 = 0.7, alpha 1 - 0.2 = 0.8.
    EXPECT_NEAR(posed->bones()[0].worldScaleX(), 0.7f, 1e-4f);
    EXPECT_NEAR(posed->slots()[0].color.a, 0.8f, 1e-4f);
    int completions = 0;
    rig.animationState().Complete.AddListener([&](TrackEntryPtr) { ++completions; });
    // Ten frames add 10 x 0.2 x 0.5 = 1 s, taking the track to 1.1 s. A looping track would pass
    // its end twice, so one completion shows that "loop": false was read.
    for (int i = 0; i < 10; ++i) world.Step(0.2);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(rig.PosedSkeleton()->slots()[0].color.a, 0, 1e-5f);  // faded out and held
    EXPECT_TRUE(errors.empty());
}

TEST_F(RigGraphicTest, SetAnimationFromCodeShowsAtOnceAndTheDataIsFoundLate) {
    assets.erase("circle.rig.json");
    auto circle = MakeAsset("circle.rig.json", AssetKind::Text, kCircle);
    RigGraphic& rig = Load(R"({"rigData": "circle.rig.json"})");
    world.Step(0.1);
    EXPECT_EQ(rig.data(), nullptr);  // nothing holds it yet
    EXPECT_EQ(rig.PosedSkeleton(), nullptr);
    assets["circle.rig.json"] = std::move(circle);
    // No frame runs between the asset's arrival and this call, so a non-null entry means the call
    // itself went and found the data.
    ASSERT_NE(rig.animationState().SetAnimation(0, "animation", false), nullptr);
    EXPECT_TRUE(errors.empty());
    // The pose follows the state at once, without waiting for the next frame.
    EXPECT_NEAR(rig.PosedSkeleton()->bones()[0].worldScaleX(), 0.5f, 1e-5f);
    // The slot's own alpha is 0 and the first key's is 1, which tells the animation's start from
    // the setup pose.
    EXPECT_NEAR(rig.PosedSkeleton()->slots()[0].color.a, 1, 1e-5f);
    // Taken after the data was found, since the earlier misses were counted too.
    const int lookupsSoFar = lookups;
    world.Step(0.25);
    EXPECT_NEAR(rig.PosedSkeleton()->bones()[0].worldScaleX(), 1.0f, 1e-5f);
    EXPECT_EQ(lookups, lookupsSoFar);  // found once, held
}

TEST_F(RigGraphicTest, UnknownAnimationNamesTheGraphicOnce) {
    RigGraphic& rig = Load(R"({"rigData": "circle.rig.json"})");
    EXPECT_EQ(rig.animationState().SetAnimation(0, "tap", false), nullptr);
    // Comparing the whole list checks the wording and that there was just one error.
    EXPECT_EQ(errors, (std::vector<std::string>{"RigGraphic Circle: no animation named \"tap\""}));
    world.Step(0.1);
    EXPECT_EQ(rig.animationState().GetCurrent(0), nullptr);
    EXPECT_NEAR(rig.PosedSkeleton()->slots()[0].color.a, 0, 1e-5f);  // the setup pose
}

TEST_F(RigGraphicTest, DocumentThatDoesNotReadIsOneErrorAndGivenUp) {
    RigGraphic& rig = Load(R"({"rigData": "broken.rig.json"})");
    // Several frames, so that a document read again each frame would show up as repeated errors.
    for (int i = 0; i < 3; ++i) world.Step(0.1);
    EXPECT_EQ(rig.data(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "RigGraphic Circle: rig data \"broken.rig.json\": bone 0: \"name\" is missing");
    // Another name is looked up afresh.
    rig.SetRigDataName("circle.rig.json");
    // The data is there without a frame in between, and the earlier failure does not block the new
    // name.
    EXPECT_NE(rig.data(), nullptr);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(RigGraphicTest, NewDataClearsTheTracksAndEndsWhatPlayed) {
    RigGraphic& rig = Load(R"({"rigData": "circle.rig.json", "animation": "animation"})");
    world.Step(0.1);
    int ends = 0;
    rig.animationState().End.AddListener([&](TrackEntryPtr) { ++ends; });
    // Given directly, the data has no asset name, hence the empty rigData() below.
    rig.SetRigData(std::make_shared<const RigData>(ParseRigData(R"({"bones": [{"name": "other"}]})")));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(rig.rigData(), "");
    EXPECT_EQ(rig.animationState().GetCurrent(0), nullptr);
    EXPECT_EQ(rig.PosedSkeleton()->data().bones[0].name, "other");
}

TEST_F(RigGraphicTest, DocumentInPlaceOfAnAssetIsReadFromTheSceneAndWrittenBack) {
    RigGraphic& rig = Load(std::string(R"({"rig": )") + kCircle + R"(, "animation": "animation"})");
    world.Step(0.25);
    EXPECT_NEAR(rig.PosedSkeleton()->bones()[0].worldScaleX(), 1.0f, 1e-5f);
    EXPECT_EQ(lookups, 0);
    nlohmann::json written;
    SceneSaveContext context(&rig.gameObject());
    rig.Serialize(written, context);
    // Compared as parsed JSON, so spacing and key order do not matter.
    EXPECT_EQ(written["rig"], nlohmann::json::parse(kCircle));
    EXPECT_EQ(written["rigData"], "");

    // A document in place that does not read: one error, no rig.
    RigGraphic& broken = Load(R"({"rig": {"bones": [{"name": "a", "parent": "b"}]}})");
    EXPECT_EQ(broken.data(), nullptr);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "RigGraphic Circle: rig document: bone \"a\": parent \"b\" is not a bone"}));
}

TEST_F(RigGraphicTest, StartingAnimationWaitsForADocumentFoundLate) {
    // Moved out first, because erasing the entry would otherwise destroy the asset.
    auto circle = std::move(assets["circle.rig.json"]);
    assets.erase("circle.rig.json");
    RigGraphic& rig = Load(R"({"rigData": "circle.rig.json", "animation": "animation", "loop": false})");
    world.Step(0.1);
    world.Step(0.1);
    EXPECT_EQ(rig.animationState().GetCurrent(0), nullptr);
    assets["circle.rig.json"] = std::move(circle);  // the resources are read now
    world.Step(0.1);
    TrackEntryPtr entry = rig.animationState().GetCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animationName(), "animation");
    // Had the two frames without data counted, this would be 0.3.
    EXPECT_NEAR(entry->trackTime(), 0.1f, 1e-5f);  // from the frame that found it
    EXPECT_TRUE(errors.empty());
}
