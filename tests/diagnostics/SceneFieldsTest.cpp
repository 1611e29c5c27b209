// The diagnostics components read their fields from scene documents, and a copy keeps them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "diagnostics/Console4Build.h"
#include "diagnostics/IDebugger.h"
#include "diagnostics/ShowFPS.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/MainThread.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace Engine;

namespace {

// Registers three diagnostics components by name, loads them from JSON scene text and checks the
// values that arrive in their public fields. SetUp claims the main thread and fills the component
// registry, so the loader can turn each type string into a component. The World member is built
// before SetUp and outlasts the test body, so the loaded objects have a world to live in. One test
// reads every listed field and repeats its checks on an instantiated copy, while the other gives
// fields values they can't take.
class SceneFields : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::Claim();
        ComponentRegistry::Register<Console4Build>("Console4Build");
        ComponentRegistry::Register<IDebugger>("IDebugger");
        ComponentRegistry::Register<ShowFPS>("ShowFPS");
    }
    World world;
};

TEST_F(SceneFields, FieldsAreReadAndACopyKeepsThem) {
    auto objects =
        SceneLoader::Load(nlohmann::json::parse(R"({"objects": [{"name": "Diagnostics", "components": [
        {"type": "Console4Build", "fields": {"isLimitedCount": false, "numMaxCount": 12,
          "switchKeyCode": "Backspace", "isEnabledByShakeDevice": false, "shakeMagnitude": 5.5}},
        {"type": "IDebugger", "fields": {"OnMemoryGUI": true, "_updateInterval": 0.25}},
        {"type": "ShowFPS", "fields": {"_updateInterval": 1, "_rect": [10, 20, 300, 40]}}]}]})"));
    ASSERT_EQ(objects.size(), 1u);
    // The copy is made before the first check runs. A field that loads but isn't copied fails in
    // the second pass only.
    for (GameObject* object : {objects[0], &Instantiate(*objects[0])}) {
        auto* console = object->GetComponent<Console4Build>();
        ASSERT_NE(console, nullptr);
        EXPECT_FALSE(console->isLimitedCount);
        EXPECT_EQ(console->numMaxCount, 12);
        EXPECT_EQ(console->switchKeyCode, KeyCode::Backspace);
        EXPECT_FALSE(console->isEnabledByShakeDevice);
        // Exact comparison works because 5.5 and 0.25 have exact binary forms.
        EXPECT_EQ(console->shakeMagnitude, 5.5f);
        auto* overlay = object->GetComponent<IDebugger>();
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->OnMemoryGUI);
        EXPECT_EQ(overlay->_updateInterval, 0.25f);
        auto* fps = object->GetComponent<ShowFPS>();
        ASSERT_NE(fps, nullptr);
        EXPECT_EQ(fps->_updateInterval, 1.0f);
        EXPECT_EQ(fps->_rect, (Rect{10, 20, 300, 40}));
    }
}

TEST_F(SceneFields, AnUnknownKeyOrABadRectangleIsASceneError) {
    EXPECT_THROW(SceneLoader::Load(nlohmann::json::parse(R"({"objects": [{"name": "C", "components": [
        {"type": "Console4Build", "fields": {"switchKeyCode": "F13"}}]}]})")),
                 SceneError);
    // The list has the right length of four, so only the string in third place can cause the
    // refusal.
    EXPECT_THROW(SceneLoader::Load(nlohmann::json::parse(R"({"objects": [{"name": "F", "components": [
        {"type": "ShowFPS", "fields": {"_rect": [1, 2, "x", 4]}}]}]})")),
                 SceneError);
}

}  // namespace
