// The log console: collecting through the log event, the trim, showing by key and shake, and its window
// drawn headless in the interface pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "diagnostics/Console4Build.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/MainThread.h"
#include "engine/World.h"
#include "engine/render/GuiFrame.h"
#include "engine/render/ScreenCapture.h"

using namespace Engine;
using Engine::Render::Color32;
using Engine::Render::PixelImage;

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::Claim();
        Input::Reset();
        Screen::SetResolution(640, 480);
        Render::InstallGuiPass();
    }
    void TearDown() override {
        Render::ScreenCapture::Release();
        Render::UninstallGuiPass();
        Input::Reset();
    }
    Console4Build& NewConsole() { return GameObject::Create("Console").AddComponent<Console4Build>(); }
    void Frame() {
        world.Step(1.0 / 60);
        Input::EndFrame();
    }
    void PressEscape() {
        Input::PressKey(KeyCode::Escape);
        Input::ReleaseKey(KeyCode::Escape);
    }
    World world;
};

TEST_F(ConsoleTest, TheWindowStartsAMarginInsideTheScreen) {
    auto& console = NewConsole();
    EXPECT_EQ(console.windowRect(), (Rect{20, 20, 600, 440}));
    EXPECT_FALSE(console.isVisible());
}

TEST_F(ConsoleTest, The301stMessageRemovesTheOldest) {
    auto& console = NewConsole();
    for (int i = 1; i <= 301; ++i) Debug::Log("message " + std::to_string(i));
    ASSERT_EQ(console.catchedLogs().size(), 300u);
    EXPECT_EQ(console.catchedLogs()[0].Message, "message 2");
    EXPECT_EQ(console.catchedLogs()[299].Message, "message 301");
}

TEST_F(ConsoleTest, WithoutTheLimitTheListKeepsEveryMessage) {
    auto& console = NewConsole();
    console.isLimitedCount = false;
    for (int i = 0; i < 1000; ++i) Debug::Log("m");
    EXPECT_EQ(console.catchedLogs().size(), 1000u);
}

TEST_F(ConsoleTest, KeepsKindAndStackTraceAndStopsCollectingWhenDisabled) {
    auto& console = NewConsole();
    Debug::LogError("broken", "at somewhere");
    Debug::LogWarning("careful");
    ASSERT_EQ(console.catchedLogs().size(), 2u);
    EXPECT_EQ(console.catchedLogs()[0].Type, LogType::Error);
    EXPECT_EQ(console.catchedLogs()[0].StackTrace, "at somewhere");
    EXPECT_EQ(console.catchedLogs()[1].Type, LogType::Warning);
    console.SetEnabled(false);
    Debug::Log("not heard");
    EXPECT_EQ(console.catchedLogs().size(), 2u);
    console.SetEnabled(true);
    Debug::Log("heard");
    EXPECT_EQ(console.catchedLogs().size(), 3u);
}

TEST_F(ConsoleTest, EscapeTwiceShowsAndHides) {
    auto& console = NewConsole();
    Frame();
    PressEscape();
    Frame();
    EXPECT_TRUE(console.isVisible());
    Frame();
    EXPECT_TRUE(console.isVisible());  // a key counts in the frame it went down only
    PressEscape();
    Frame();
    EXPECT_FALSE(console.isVisible());
}

TEST_F(ConsoleTest, AShakeShowsAndASecondShakeLeavesItShown) {
    auto& console = NewConsole();
    Frame();
    Input::SetAcceleration({1.5f, 1, -0.5f});  // squared length 3.5 > 3
    Frame();
    EXPECT_TRUE(console.isVisible());
    Input::SetAcceleration({0, 0, -1});
    Frame();
    Input::SetAcceleration({0, -1.5f, 1.5f});  // 4.5
    Frame();
    EXPECT_TRUE(console.isVisible());
    // The key and a shake in one frame: the shake wins.
    PressEscape();
    Frame();
    EXPECT_TRUE(console.isVisible());
    Input::SetAcceleration({0, 0, -1});
    PressEscape();
    Frame();
    EXPECT_FALSE(console.isVisible());
}

TEST_F(ConsoleTest, AShakeAtTheThresholdOrWithShakingOffShowsNothing) {
    auto& console = NewConsole();
    Frame();
    Input::SetAcceleration({1, 1, -1});  // squared length 3: not greater
    Frame();
    EXPECT_FALSE(console.isVisible());
    console.isEnabledByShakeDevice = false;
    Input::SetAcceleration({2, 2, 2});
    Frame();
    EXPECT_FALSE(console.isVisible());
}

// A component whose interface pass logs, as a careless OnGUI would.
class LogsInItsPass : public Component {
public:
    std::string TypeName() const override { return "LogsInItsPass"; }
    void OnGUI() override {
        if (armed) Debug::Log("logged in the pass");
        armed = false;
    }
    bool armed = false;
};

TEST_F(ConsoleTest, AMessageLoggedDuringTheInterfacePassJoinsAfterIt) {
    auto& console = NewConsole();
    auto& logger = GameObject::Create("Logger").AddComponent<LogsInItsPass>();
    console.isLimitedCount = false;
    for (int i = 0; i < 50; ++i) Debug::Log("before");
    PressEscape();
    Frame();
    ASSERT_TRUE(console.isVisible());
    logger.armed = true;
    Frame();
    EXPECT_EQ(console.catchedLogs().size(), 50u);  // not while the list was being drawn
    Frame();
    ASSERT_EQ(console.catchedLogs().size(), 51u);
    EXPECT_EQ(console.catchedLogs()[50].Message, "logged in the pass");
}

TEST_F(ConsoleTest, AScreenDrawsTheSameRowsAt300AsAt300000Messages) {
    auto rowsWith = [&](int messages) {
        auto& console = NewConsole();
        console.isLimitedCount = false;
        for (int i = 0; i < messages; ++i) console.HandleLog("row " + std::to_string(i), "", LogType::Log);
        PressEscape();
        Frame();
        Frame();
        size_t rows = console.rowsDrawn();
        console.gameObject().SetActive(false);
        return rows;
    };
    size_t few = rowsWith(300);
    size_t many = rowsWith(300000);
    EXPECT_GT(few, 5u);
    EXPECT_LT(few, 40u);  // a 480-pixel screen holds about a dozen rows of 26 pixels
    EXPECT_EQ(many, few);
}

bool IsRed(Color32 c) {
    return c.r > 200 && c.g < 70 && c.b < 70;
}
bool IsYellow(Color32 c) {
    return c.r > 200 && c.g > 190 && c.b < 70;
}
int Count(const PixelImage& frame, bool (*test)(Color32)) {
    int n = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) n += test(frame.At(x, y));
    return n;
}

TEST_F(ConsoleTest, TheWindowShowsErrorsInRedAndWarningsInYellowAndFormatsNothing) {
    auto& console = NewConsole();
    Debug::LogError("an error line");
    Debug::LogWarning("a warning line");
    Debug::Log("%s%s%n%d");  // read as a format, this would crash
    Frame();
    Frame();
    PixelImage hidden = Render::ScreenCapture::ReadPixels();
    EXPECT_EQ(Count(hidden, IsRed), 0);
    PressEscape();
    Frame();
    Frame();  // the message size is loaded for the next pass
    PixelImage shown = Render::ScreenCapture::ReadPixels();
    EXPECT_GT(Count(shown, IsRed), 100);
    EXPECT_GT(Count(shown, IsYellow), 100);
    // The window covers the screen but its margin: outside it the frame is clear.
    EXPECT_EQ(shown.At(5, 5), Render::UIRenderer::ClearColor);
    EXPECT_EQ(shown.At(635, 475), Render::UIRenderer::ClearColor);
    EXPECT_NE(shown.At(320, 240), Render::UIRenderer::ClearColor);
    // The error's row comes first, above the warning's.
    int redTop = -1, yellowTop = -1;
    for (int y = 0; y < shown.height && (redTop < 0 || yellowTop < 0); ++y)
        for (int x = 0; x < shown.width; ++x) {
            if (redTop < 0 && IsRed(shown.At(x, y))) redTop = y;
            if (yellowTop < 0 && IsYellow(shown.At(x, y))) yellowTop = y;
        }
    EXPECT_LT(redTop, yellowTop);
    EXPECT_EQ(console.rowsDrawn(), 3u);
    EXPECT_EQ(console.catchedLogs()[2].Message, "%s%s%n%d");
}

TEST_F(ConsoleTest, TheClearButtonTappedEmptiesTheList) {
    auto& console = NewConsole();
    for (int i = 0; i < 5; ++i) Debug::Log("line");
    PressEscape();
    Frame();
    Frame();
    // "Clear" is the first item under the title strip of the window at (20, 20): about 40 pixels in and
    // 70 down from the screen's top left, which the engine counts from the bottom left.
    Vector2 at{45, 480 - 70};
    Input::PointerMove(at);
    Frame();
    Input::PointerDown(0, at);
    Input::PointerUp(0, at);
    Frame();
    Frame();
    EXPECT_EQ(console.catchedLogs().size(), 0u);
}

}  // namespace
