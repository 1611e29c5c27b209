// The desktop window on SDL's dummy video driver: closing it quits, keys and the mouse reach Input.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/render/UIRenderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::Render;

namespace {

// Drives the desktop Window without a display and checks both directions of its work. Events
// pushed onto SDL's queue go through PollEvents into the static state of Application and Input,
// and a frame drawn by UIRenderer goes through Present to ReadShown. SetUp has to choose the dummy
// driver before a test makes its Window, because SDL reads that variable when video starts. Quit
// and input state are reset before and after each test, since they would otherwise leak into the
// next one.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);  // no display needed
        Application::ResetQuit();
        Input::Reset();
    }
    void TearDown() override {
        Application::ResetQuit();
        Input::Reset();
        ::unsetenv("SDL_VIDEODRIVER");
    }
};

void PushKey(Uint32 type, SDL_Keycode key) {
    // Zeroed first, so the fields not set here, such as the repeat flag, have defined values.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

TEST_F(WindowTest, ClosingTheWindowQuitsWithCodeZero) {
    Window window(320, 180, "test");
    ASSERT_TRUE(window.ok()) << window.error();
    // Handles whatever opening the window has queued, and shows that this alone does not ask to
    // quit.
    window.PollEvents();
    EXPECT_FALSE(Application::QuitRequested());
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    window.PollEvents();
    EXPECT_EQ(Application::QuitRequested(), 0);
}

TEST_F(WindowTest, TheEscapeKeyIsTheBackKey) {
    Window window(320, 180, "test");
    ASSERT_TRUE(window.ok()) << window.error();
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    window.PollEvents();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // Ends the frame of the key press; with no key-up event so far, the key must still count as
    // held.
    Input::EndFrame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    PushKey(SDL_KEYUP, SDLK_ESCAPE);
    PushKey(SDL_KEYDOWN, SDLK_F13);  // keys the engine has no code for are left out
    window.PollEvents();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(WindowTest, MousePositionsCountFromTheBottomOfTheScreen) {
    Window window(320, 180, "test");
    ASSERT_TRUE(window.ok()) << window.error();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 30;
    SDL_PushEvent(&e);
    window.PollEvents();
    // SDL numbers the left button 1, while Input knows it as button 0.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Row 30 from the top becomes 180 - 1 - 30 = 149 from the bottom, and x is passed on as it is.
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, 149}));  // the 31st row from the top of 180
    // The top and bottom rows are the last and the first counted from the bottom.
    for (auto [row, up] : {std::pair{0, 179.0f}, std::pair{179, 0.0f}}) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.x = 5;
        move.motion.y = row;
        SDL_PushEvent(&move);
        window.PollEvents();
        EXPECT_EQ(Input::mousePosition(), (Vector2{5, up}));
    }
}

TEST_F(WindowTest, ShowsTheRenderersFrameScaledToTheWindow) {
    World world;
    GameObject& canvas = GameObject::Create("Canvas", nullptr, true);
    canvas.AddComponent<UI::Canvas>();
    canvas.AddComponent<UI::CanvasScaler>().referenceResolution = {320, 180};
    GameObject& left = GameObject::Create("Left", &canvas, true);
    left.rectTransform()->SetAnchorMin({0, 0});
    left.rectTransform()->SetAnchorMax({0.5f, 1});
    left.rectTransform()->SetSizeDelta({0, 0});
    left.AddComponent<UI::Image>().color = {1, 0, 0, 1};
    UIRenderer renderer(320, 180);
    // Present shows what the renderer has already drawn, so the scene must be drawn first.
    renderer.Draw(world);
    Window window(320, 180, "test");
    ASSERT_TRUE(window.ok()) << window.error();
    window.Present(renderer);
    PixelImage shown = window.ReadShown();
    ASSERT_GT(shown.width, 0);
    ASSERT_GT(shown.height, 0);
    // The probes are fractions of the size read back, so they hold at whatever size the window is
    // shown. At 320x180 they are (80, 90) in the red half and (240, 90) in the clear one.
    EXPECT_EQ(shown.At(shown.width / 4, shown.height / 2), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(shown.At(shown.width * 3 / 4, shown.height / 2), UIRenderer::ClearColor);
}

}  // namespace
