// The memory overlay's figures, the two frame rates with injected clocks and durations, and the overlay
// drawn in the interface pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "diagnostics/IDebugger.h"
#include "diagnostics/MemoryFigures.h"
#include "diagnostics/ShowFPS.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/MainThread.h"
#include "engine/World.h"
#include "engine/render/GuiFrame.h"
#include "engine/render/ScreenCapture.h"

using namespace Engine;

namespace {

struct FiguresCase {
    MemoryFigures figures;
    std::string text;
};

// The cases cover rounding just under a megabyte (999999 gives 0), zero, and 4294967295 megabytes,
// the largest count that fits the 32-bit MonoUsedM.
TEST(IDebuggerMemory, FiguresAreDecimalMegabytesRoundedDown) {
    const FiguresCase cases[] = {
        {{999999, 999999, 999999}, "MonoUsed:0M\nAllMemory:0M\nUnUsedReserved:0M\n"},
        {{0, 0, 0}, "MonoUsed:0M\nAllMemory:0M\nUnUsedReserved:0M\n"},
        {{1000000, 2999999, 12345678}, "MonoUsed:1M\nAllMemory:2M\nUnUsedReserved:12M\n"},
        {{4294967295ull * 1000000, 5000000000ull, 1},
         "MonoUsed:4294967295M\nAllMemory:5000M\nUnUsedReserved:0M\n"},
    };
    IDebugger overlay;
    for (const auto& c : cases) {
        SetMemoryFiguresSource([&] { return c.figures; });
        overlay.UpdateMemory();
        EXPECT_EQ(overlay._sUserMemory, c.text);
        EXPECT_EQ(overlay.MonoUsedM, static_cast<uint32_t>(c.figures.luaHeapBytes / 1000000));
    }
    // The source refers to the loop's case, so it is removed before the cases go out of scope.
    SetMemoryFiguresSource(nullptr);
}

TEST(IDebuggerMemory, TheRealFiguresCountTheProcessHeap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps no glibc heap figures";
#endif
    MemoryFigures figures = ReadMemoryFigures();
    // Only the sum is checked, since how the heap divides into used and free bytes depends on what
    // ran before.
    EXPECT_GT(figures.heapInUseBytes + figures.heapFreeBytes, 0u);
    EXPECT_EQ(figures.luaHeapBytes, 0u);  // no scripts in this process
}

TEST(IDebuggerFrameRate, TheMeanOfHalfASecondOfFrameRatesScaledByTheTimeScale) {
    IDebugger overlay;
    overlay.Start();
    int frames = 0;
    // Steps until the first text appears; the limit of 100 ends the loop if none ever does.
    while (overlay._FPS.empty() && frames < 100) {
        overlay.StepFrameRate(0.02, 1);
        ++frames;
    }
    // 0.5 / 0.02 is 25 frames; one more is allowed because 0.02 has no exact binary form and the
    // running time may fall just short.
    EXPECT_GE(frames, 25);
    EXPECT_LE(frames, 26);
    EXPECT_EQ(overlay._FPS, "FPS: 50.00");
    // Publishing a rate also starts a new count, so the next mean holds none of these frames.
    EXPECT_EQ(overlay._frames, 0);
    // At half speed a 0.01-second frame (game time) counts as 50 a second.
    for (int i = 0; i < 60; ++i) overlay.StepFrameRate(0.01, 0.5);
    EXPECT_EQ(overlay._FPS, "FPS: 50.00");
}

// A paused frame would divide 0 by 0, and one NaN in the sum would spoil every later mean. Paused
// and running frames alternate here: counting the paused ones as zero would halve the 20 to 10.
TEST(IDebuggerFrameRate, FramesOfNoDurationAreLeftOut) {
    IDebugger overlay;
    overlay.Start();
    for (int i = 0; i < 200; ++i) {
        overlay.StepFrameRate(0, 0);  // the game paused: time scale 0
        overlay.StepFrameRate(0.05, 1);
    }
    EXPECT_EQ(overlay._FPS, "FPS: 20.00");
    EXPECT_TRUE(std::isfinite(overlay._accum));
}

TEST(ShowFPSRate, ZeroUntilTheFirstHalfSecondThenFramesOverRealTime) {
    double now = 10;  // the clock need not start at 0
    ShowFPS fps;
    // The clock reads `now` by reference, so assigning to it moves time. It is set before Start(),
    // because the elapsed time is measured from 10.
    fps.realTime = [&] { return now; };
    fps.Start();
    for (int i = 1; i <= 5; ++i) {
        now = 10 + 0.1 * i;
        fps.Update();
        // At i = 5 exactly half a second has passed and the text is still zero: the interval must
        // be exceeded, not just reached.
        EXPECT_EQ(fps.Text(), "FPS:0.00") << i;
    }
    now = 10.625;
    fps.Update();  // six frames over 0.625 s
    // 6 / 0.625 = 9.6.
    EXPECT_EQ(fps.Text(), "FPS:9.60");
    EXPECT_EQ(fps._frames, 0);
}

class OverlayDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::Claim();
        Input::Reset();
        Screen::SetResolution(800, 400);
        Render::InstallGuiPass();
    }
    void TearDown() override {
        Render::ScreenCapture::Release();
        Render::UninstallGuiPass();
        // The figures source outlives a test, so the fixed figures are removed here for the tests
        // that follow.
        SetMemoryFiguresSource(nullptr);
    }
    World world;
};

// Counts the light pixels, those with all three channels above 150, from (x0, y0) up to but not
// including (x1, y1). It shows that text was drawn in an area, not what it says.
int CountLit(const Render::PixelImage& frame, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Render::Color32 c = frame.At(x, y);
            n += c.r > 150 && c.g > 150 && c.b > 150;
        }
    return n;
}

TEST_F(OverlayDrawing, TheOverlayWritesItsTextsAtTheirPlacesOnlyWhenAsked) {
    SetMemoryFiguresSource([] { return MemoryFigures{5000000, 7000000, 1000000}; });
    auto& overlay = GameObject::Create("Debugger").AddComponent<IDebugger>();
    auto& fps = GameObject::Create("Fps").AddComponent<ShowFPS>();
    for (int i = 0; i < 3; ++i) world.Step(1.0 / 60);
    Render::PixelImage off = Render::ScreenCapture::ReadPixels();
    // This area spans both places where the overlay writes, its memory text and its rate, so
    // neither may appear before OnMemoryGUI is set.
    EXPECT_EQ(CountLit(off, 550, 10, 750, 130), 0);
    EXPECT_GT(CountLit(off, 0, 300, 200, 330), 20);  // ShowFPS's label
    overlay.OnMemoryGUI = true;
    for (int i = 0; i < 40; ++i) world.Step(1.0 / 60);  // past the first half second: a rate to show
    EXPECT_EQ(overlay._FPS, "FPS: 60.00");
    Render::PixelImage on = Render::ScreenCapture::ReadPixels();
    EXPECT_GT(CountLit(on, 550, 10, 750, 70), 50);    // the memory text
    EXPECT_GT(CountLit(on, 550, 100, 650, 130), 20);  // "FPS: ..."
    // The rest of the screen to the left of the overlay and above ShowFPS's label stays dark, so
    // the texts are nowhere but in their places.
    EXPECT_EQ(CountLit(on, 0, 0, 540, 290), 0);
    fps.gameObject().SetActive(false);
}

}  // namespace
