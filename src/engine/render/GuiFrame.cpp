// Dear ImGui's context fed from the engine's input and drawn with its SDL-renderer backend onto the
// off-screen surface.
#include "engine/render/GuiFrame.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GuiPass.h"
#include "engine/Input.h"
#include "engine/render/UIRenderer.h"

namespace Engine::Render {

namespace {
// The passes run before anything is drawn and draw onto whichever surface is asked next, so their drawing
// names the font texture by this stand-in, put in place of the drawer's own texture as it draws.
const ImTextureID kFontTexture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1));

void SwapTexture(ImDrawData* data, ImTextureID from, ImTextureID to) {
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer)
            if (cmd.TextureId == from) cmd.TextureId = to;
}

}  // namespace

struct GuiFrame::Fonts {
    std::map<int, ImFont*> bySize;
    std::set<int> asked;  // sizes wanted by the last frames and not loaded yet
    bool changed = true;  // the atlas differs from the texture drawn with
};

// The backend draws through a renderer of its own on the surface: the canvases' renderer has flushed by then.
struct GuiFrame::Drawer {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    ImTextureID fontTexture = nullptr;
    ~Drawer() { Close(); }
    void Close() {
        if (!renderer) return;
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui::GetIO().Fonts->SetTexID(kFontTexture);  // the backend's shutdown cleared it
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        fontTexture = nullptr;
        surface = nullptr;
    }
};

namespace {
int g_generation = 0;

// The interface's own message (its format is the library's, never a caller's text).
void LogRecovery(void*, const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Debug::LogWarning(std::string("immediate-mode interface: ") + text);
}

std::unique_ptr<GuiFrame>& Shared() {
    static std::unique_ptr<GuiFrame> frame;  // main thread only, like the scene it draws
    return frame;
}

void LoadFonts(std::map<int, ImFont*>& bySize, const std::set<int>& sizes) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    bySize.clear();
    const std::string path = UIRenderer::DefaultFontPath();
    for (int size : sizes) {
        ImFontConfig config;
        config.FontNo = 0;  // the first face of the collection
        config.OversampleH = 1;
        ImFont* font = io.Fonts->AddFontFromFileTTF(path.c_str(), static_cast<float>(size), &config,
                                                    io.Fonts->GetGlyphRangesChineseSimplifiedCommon());
        if (!font) {
            Debug::LogError("cannot load the interface font " + path);
            bySize.clear();
            io.Fonts->Clear();
            io.Fonts->AddFontDefault();
            break;
        }
        bySize[size] = font;
    }
    io.Fonts->Build();
    io.Fonts->SetTexID(kFontTexture);
}
}  // namespace

GuiFrame& GuiFrame::Instance() {
    auto& frame = Shared();
    if (!frame) frame = std::make_unique<GuiFrame>(Key{});
    return *frame;
}

int GuiFrame::generation() {
    return g_generation;
}

bool GuiFrame::Exists() {
    return Shared() != nullptr;
}

void GuiFrame::Release() {
    Shared().reset();
}

GuiFrame::GuiFrame(Key) : _fonts(std::make_unique<Fonts>()), _drawer(std::make_unique<Drawer>()) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ++g_generation;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the interface is written to disk
    io.LogFilename = nullptr;
    io.ConfigWindowsMoveFromTitleBarOnly = true;  // windows move by their top strip only
    io.MouseDrawCursor = false;
    ImGui::StyleColorsDark();
    _fonts->asked.insert(kBaseFontSize);
    RebuildFontsIfAsked();
}

GuiFrame::~GuiFrame() {
    _drawer.reset();  // the backend's data lives in the context
    ImGui::DestroyContext();
}

void GuiFrame::RebuildFontsIfAsked() {
    if (_fonts->asked.empty()) return;
    std::set<int> sizes(_fonts->asked);
    for (const auto& [size, font] : _fonts->bySize) sizes.insert(size);
    _fonts->asked.clear();
    LoadFonts(_fonts->bySize, sizes);
    _fonts->changed = true;
}

ImFont* GuiFrame::Font(int pixelSize, float& scale) {
    scale = 1;
    if (_fonts->bySize.empty()) return ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetFont();
    pixelSize = std::clamp(pixelSize, 4, 200);
    auto at = _fonts->bySize.find(pixelSize);
    if (at != _fonts->bySize.end()) return at->second;
    _fonts->asked.insert(pixelSize);
    auto nearest = std::min_element(_fonts->bySize.begin(), _fonts->bySize.end(), [&](auto& a, auto& b) {
        return std::abs(a.first - pixelSize) < std::abs(b.first - pixelSize);
    });
    scale = static_cast<float>(pixelSize) / static_cast<float>(nearest->first);
    return nearest->second;
}

void GuiFrame::Begin(double dt) {
    if (_inFrame) End();
    RebuildFontsIfAsked();
    ImGuiIO& io = ImGui::GetIO();
    const float width = static_cast<float>(Screen::width());
    const float height = static_cast<float>(Screen::height());
    io.DisplaySize = ImVec2(width, height);
    io.DisplayFramebufferScale = ImVec2(1, 1);
    io.DeltaTime = static_cast<float>(std::max(dt, 1e-4));
    // The engine counts the pointer from the bottom left, the interface from the top left.
    Vector2 pointer = Input::mousePosition();
    io.MousePos = ImVec2(pointer.x, height - pointer.y);
    // A tap goes down and up within one engine frame: the interface sees it held for this frame and
    // released in the next, so it clicks.
    for (int button = 0; button < 3; ++button)
        io.MouseDown[button] = Input::GetMouseButton(button) || Input::GetMouseButtonDown(button);
    Vector2 wheel = Input::mouseScrollDelta();
    io.MouseWheel = wheel.y;
    io.MouseWheelH = wheel.x;
    if (!_fonts->bySize.empty()) io.FontDefault = _fonts->bySize.begin()->second;
    auto base = _fonts->bySize.find(kBaseFontSize);
    if (base != _fonts->bySize.end()) io.FontDefault = base->second;
    ImGui::NewFrame();
    _inFrame = true;
}

void GuiFrame::End() {
    if (!_inFrame) return;
    // An OnGUI that threw (logged by the world) may have left windows open: they are closed here, with a
    // line saying so, rather than failing the interface's own checks.
    ImGui::ErrorCheckEndFrameRecover(LogRecovery);
    ImGui::Render();
    _inFrame = false;
    _hasDrawing = true;
}

void GuiFrame::DrawOnto(SDL_Surface* surface) {
    if (!_hasDrawing || !surface) return;
    ImDrawData* data = ImGui::GetDrawData();
    if (!data || !data->Valid || data->TotalVtxCount == 0) return;  // nothing shown: no texture made either
    if (_drawer->surface != surface) {
        _drawer->Close();
        _drawer->renderer = SDL_CreateSoftwareRenderer(surface);
        if (!_drawer->renderer) {
            Debug::LogError(std::string("cannot draw the immediate-mode interface: ") + SDL_GetError());
            return;
        }
        _drawer->surface = surface;
        ImGui_ImplSDLRenderer_Init(_drawer->renderer);
        _fonts->changed = true;
    }
    if (_fonts->changed) {
        ImGui_ImplSDLRenderer_DestroyFontsTexture();
        ImGui_ImplSDLRenderer_CreateFontsTexture();
        ImGuiIO& io = ImGui::GetIO();
        _drawer->fontTexture = io.Fonts->TexID;
        io.Fonts->SetTexID(kFontTexture);
        _fonts->changed = false;
    }
    SwapTexture(data, kFontTexture, _drawer->fontTexture);
    ImGui_ImplSDLRenderer_RenderDrawData(data);
    SwapTexture(data, _drawer->fontTexture, kFontTexture);
    SDL_RenderFlush(_drawer->renderer);  // the drawing reaches the surface before anyone reads it
}

void GuiFrame::ForgetSurface() {
    _drawer->Close();
}

void InstallGuiPass() {
    GuiPass::Install({
        .begin = [](double dt) { GuiFrame::Instance().Begin(dt); },
        .end = [] { GuiFrame::Instance().End(); },
        .idle =
            [] {
                if (auto& frame = Shared()) frame->Idle();
            },
    });
}

void UninstallGuiPass() {
    GuiPass::Uninstall();
    GuiFrame::Release();
}

}  // namespace Engine::Render
