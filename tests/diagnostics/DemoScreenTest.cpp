// The analytics test screen: each button calls its operation of the analytics client directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/demo.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/MainThread.h"
#include "engine/World.h"
#include "engine/render/GuiFrame.h"
#include "engine/render/ScreenCapture.h"
#include "support/RecordingTapDB.h"

using namespace Engine;

namespace {

using RecordingClient = TestSupport::RecordingTapDB;

// Runs a real engine world with a recording client in place of the analytics client, so whatever a
// button sends ends up in client.calls as text.
class DemoScreen : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::Claim();
        Input::Reset();
        Screen::SetResolution(640, 720);
        Sdk::SetTapDBForTests(&client);
        Render::InstallGuiPass();
    }
    void TearDown() override {
        Render::ScreenCapture::Release();
        Render::UninstallGuiPass();
        // The client is a member of this fixture, so its pointer is taken back before the fixture
        // is destroyed.
        Sdk::SetTapDBForTests(nullptr);
        Input::Reset();
    }
    void Frame() {
        // Input set before Frame() is seen by this step; EndFrame() comes after it, so a key or
        // tap isn't ended before the screen has read it.
        world.Step(1.0 / 60);
        Input::EndFrame();
    }
    RecordingClient client;
    World world;
};

TEST_F(DemoScreen, EachOperationMakesExactlyItsOwnCall) {
    const std::vector<std::string> expected = {"onStart",
                                               "setUser demo-user 1 2 18 demo",
                                               "setLevel 10",
                                               "setServer demo-server",
                                               "onResume",
                                               "onStop",
                                               "setHost",
                                               "setCustomEventHost",
                                               "onEvent demo_event none",
                                               "onEvent demo_event {[count=1][item=sword]}"};
    // Stops the test when the counts differ, as expected[i] would be read past its end if there
    // were more operations than texts.
    ASSERT_EQ(expected.size(), static_cast<size_t>(demo::kOperationCount));
    demo screen;
    for (int i = 0; i < demo::kOperationCount; ++i) {
        client.calls.clear();
        screen.Call(i);
        ASSERT_EQ(client.calls.size(), 1u) << demo::kOperations[i];
        // Compares only as much of the call as the expected text has: "setHost" matches whatever
        // argument follows it, while "setLevel 10" checks the value too.
        EXPECT_EQ(client.calls[0].substr(0, expected[i].size()), expected[i]) << demo::kOperations[i];
    }
    client.calls.clear();
    screen.Call(demo::kOperationCount);  // no such button
    EXPECT_TRUE(client.calls.empty());
}

TEST_F(DemoScreen, TappingTheFirstButtonStartsTheClient) {
    GameObject::Create("Demo").AddComponent<demo>();
    Frame();
    Frame();
    // The window sits at (20, 20); its first button is under the title strip, at its left.
    Vector2 at{45, 720 - 65};
    // Input counts y from the bottom, so 720 - 65 = 655 is 65 pixels below the top. The pointer
    // arrives a frame before the press.
    Input::PointerMove(at);
    Frame();
    Input::PointerDown(0, at);
    Input::PointerUp(0, at);
    Frame();
    Frame();
    ASSERT_EQ(client.calls.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check.
    EXPECT_EQ(client.calls[0].rfind("onStart", 0), 0u);
}

}  // namespace
