// The shared screen renderer and the screen's read-back.
#include "engine/render/ScreenCapture.h"

#include <memory>

#include "engine/Application.h"
#include "engine/World.h"
#include "engine/render/GuiFrame.h"

namespace Engine::Render {
namespace {
std::unique_ptr<UIRenderer>& Shared() {
    static std::unique_ptr<UIRenderer> renderer;  // main thread only, like the scene it draws
    return renderer;
}

// Only a frame that exists is asked: runs without the interface pass never make one.
void DrawGui(UIRenderer& renderer) {
    if (GuiFrame::Exists()) GuiFrame::Instance().DrawOnto(renderer.surface());
}
void ForgetGuiSurface() {
    if (GuiFrame::Exists()) GuiFrame::Instance().ForgetSurface();
}
}  // namespace

UIRenderer& ScreenCapture::Renderer() {
    auto& renderer = Shared();
    if (!renderer || renderer->width() != Screen::width() || renderer->height() != Screen::height()) {
        if (renderer) ForgetGuiSurface();
        renderer.reset();  // the old frame is freed before the new one is made
        renderer = std::make_unique<UIRenderer>(Screen::width(), Screen::height());
    }
    return *renderer;
}

UIRenderer& ScreenCapture::DrawFrame() {
    UIRenderer& renderer = Renderer();
    if (World::HasCurrent()) {
        renderer.Draw(World::Current());
    } else {
        renderer.Draw(std::vector<GameObject*>{});
    }
    DrawGui(renderer);  // the immediate-mode interface over the canvases
    return renderer;
}

PixelImage ScreenCapture::ReadPixels() {
    return DrawFrame().ReadPixels();
}

void ScreenCapture::Release() {
    if (Shared()) ForgetGuiSurface();
    Shared().reset();
}

}  // namespace Engine::Render
