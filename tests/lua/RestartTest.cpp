// The restart task of an account switch: a new state without hot update, or the hand-over to hot update.
#include "BootstrapFixture.h"
#include "engine/ui/Widgets.h"
#include "lua/LuaCaller.h"
#include "shell/SwitchAccUIBehavior.h"

namespace {

using BootstrapTest::Bootstrap;

// Boots Lua from a small Init bundle, then runs the ReLuaVM coroutine on main by stepping the
// world, because it waits between its stages. Log counts show how often Init and Start ran, and
// globals show which state is current. The boot must have finished before ReLuaVM is started.
TEST_F(Bootstrap, ARestartWithoutHotUpdateCallsStartAgainInANewStateWithoutTheWaitGlobals) {
    WriteManifest("S", "Init\n");
    WriteBundle(
        "S", "Init",
        "print('init ran') function Start() print('started') print('waits: ' .. type(StartCoroutine)) end");
    ASSERT_GT(RunUntilStarted(), 0);
    LuaComponent::luaState()->DoString("marker = 'first state'");
    main->StartCoroutine(component->ReLuaVM(nullptr, false));
    for (int i = 0; i < 70; ++i) world.Step(0.02);  // a second, then one step per frame
    EXPECT_EQ(log.Count("started"), 2);
    EXPECT_EQ(log.Count("init ran"), 2);
    // One line comes from each start: the first saw StartCoroutine as a function, the second saw
    // nil.
    EXPECT_EQ(log.Count("waits: function"), 1);
    EXPECT_EQ(log.Count("waits: nil"), 1);
    EXPECT_EQ(Global("marker"), "nil");  // a new state
    EXPECT_EQ(main->hotfixRestarts, 0);
}

TEST_F(Bootstrap, TheRestartMovesTheScreensSliderAndHidesItsCameraAtTheEnd) {
    WriteManifest("S", "Init\n");
    WriteBundle("S", "Init", "function Start() print('started') end");
    ASSERT_GT(RunUntilStarted(), 0);
    auto& canvas = Engine::GameObject::Create("SwitchCanvas");
    auto& screenObject = Engine::GameObject::Create("SwitchUI", &canvas);
    auto& ui = screenObject.AddComponent<SwitchAccUIBehavior>();
    auto& slider = Engine::GameObject::Create("Slider", &screenObject).AddComponent<Engine::UI::Slider>();
    auto& camera = Engine::GameObject::Create("SwitchCamera");
    ui.sliderProgress = &slider;
    ui.cameraObj = &camera;
    std::vector<float> values;
    // The listener is added before the restart begins, so it records every value change the
    // restart makes.
    slider.onValueChanged.AddListener([&](float v) { values.push_back(v); });
    main->StartCoroutine(component->ReLuaVM(&ui, false));
    // Seventy steps of 0.02 s make 1.4 s, enough for the one second wait and the frames after it.
    for (int i = 0; i < 70; ++i) world.Step(0.02);
    EXPECT_EQ(values, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.8f, 1.0f}));
    EXPECT_FALSE(camera.activeSelf());
    EXPECT_EQ(log.Count("started"), 2);
}

TEST_F(Bootstrap, ARestartWithHotUpdateDisposesTheStateAndHandsOverToTheEntryComponent) {
    WriteManifest("S", "Init\n");
    WriteBundle("S", "Init", "function Update() print('update') end function Start() print('started') end");
    ASSERT_GT(RunUntilStarted(), 0);
    main->StartCoroutine(component->ReLuaVM(nullptr, true));
    for (int i = 0; i < 60; ++i) world.Step(0.02);
    EXPECT_EQ(main->hotfixRestarts, 1);
    EXPECT_TRUE(LuaComponent::luaState()->disposed());
    // Update would print if it ran, so an unchanged line count shows that the game update leaves a
    // disposed state alone.
    size_t before = log.lines.size();
    LuaCaller::Instance().CallGameUpdate();
    EXPECT_EQ(log.lines.size(), before);
}

}  // namespace
