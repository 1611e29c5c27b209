// The immediate-mode interface's controls over Dear ImGui.
#include "engine/render/Gui.h"

#include <imgui.h>

#include <map>
#include <string>

#include "engine/GuiPass.h"
#include "engine/render/GuiFrame.h"

namespace Engine::GUI {
namespace {

ImVec4 ToImColor(Color c) {
    return ImVec4(c.r, c.g, c.b, c.a);
}

// What each window and scroll view returned last, to tell a caller's own change from its echo.
struct Remembered {
    // Keyed by the caller's window id: the rectangle the last Window call returned.
    std::map<int, Rect> windows;
    std::map<ImGuiID, Vector2> scrolls;
    // The ImGui frame that the label count belongs to; -1 matches no frame, so the first free
    // label starts from zero.
    int frameOfLabels = -1;
    int labels = 0;       // free labels so far in this pass
    int generation = -1;  // of the interface context all this belongs to
};
// Everything remembered is dropped when the interface context is replaced. Otherwise a rectangle
// returned under the old context would pass for an echo, and the new context would never be given
// its position.
Remembered& R() {
    static Remembered remembered;  // main thread only
    if (remembered.generation != Render::GuiFrame::generation()) {
        remembered = Remembered{};
        remembered.generation = Render::GuiFrame::generation();
    }
    return remembered;
}

// Pushes the font of the given size for the scope (0: the current one).
class FontScope {
public:
    // The scale is a field of the font object itself, so the old value is kept for the destructor.
    // It is set before PushFont, which works out the current text size from it.
    explicit FontScope(int pixelSize) {
        if (pixelSize <= 0) return;
        float scale = 1;
        ImFont* font = Render::GuiFrame::Instance().Font(pixelSize, scale);
        if (!font) return;
        _scale = font->Scale;
        _font = font;
        font->Scale = scale;
        ImGui::PushFont(font);
    }
    ~FontScope() {
        // Null when no font was pushed, so there is nothing to pop.
        if (!_font) return;
        ImGui::PopFont();
        _font->Scale = _scale;
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    ImFont* _font = nullptr;
    float _scale = 1;
};

// Refers to the item submitted last, so it must directly follow its control.
void Tooltip(const std::string& tooltip) {
    if (!tooltip.empty() && ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        ImGui::TextUnformatted(tooltip.c_str(), tooltip.c_str() + tooltip.size());
        ImGui::EndTooltip();
    }
}

}  // namespace

bool InPass() {
    return GuiPass::Running() && Render::GuiFrame::Exists() && Render::GuiFrame::Instance().inFrame();
}

// The rectangle is forced only when it differs from the one returned last. Say the call returned x
// = 10 and the user drags the window to 50: the caller passes 10, an echo, the drag stands and 50
// is returned. A caller that then passes 10 again moves the window back.
Rect Window(int id, const Rect& rect, const std::string& title, const std::function<void()>& contents) {
    if (!InPass()) return rect;
    auto last = R().windows.find(id);
    if (last == R().windows.end() || !(last->second == rect)) {
        ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height), ImGuiCond_Always);
    }
    // The id names the window; the title is only shown.
    std::string name = title + "###" + std::to_string(id);
    Rect after = rect;
    if (ImGui::Begin(name.c_str(), nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        if (contents) contents();
    }
    ImVec2 pos = ImGui::GetWindowPos();
    ImVec2 size = ImGui::GetWindowSize();
    after = Rect{pos.x, pos.y, size.x, size.y};
    // ImGui wants End even when Begin returned false.
    ImGui::End();
    R().windows[id] = after;
    return after;
}

void SameLine() {
    if (InPass()) ImGui::SameLine();
}

bool Button(const std::string& text, float height, const std::string& tooltip) {
    if (!InPass()) return false;
    bool clicked = ImGui::Button(text.c_str(), ImVec2(0, height));
    Tooltip(tooltip);
    return clicked;
}

bool Toggle(bool value, const std::string& text, const std::string& tooltip) {
    if (!InPass()) return value;
    // Flips the local copy, so the caller must store the returned value.
    ImGui::Checkbox(text.c_str(), &value);
    Tooltip(tooltip);
    return value;
}

void Label(const std::string& text, Color colour, int fontSize) {
    if (!InPass()) return;
    FontScope font(fontSize);
    ImGui::PushStyleColor(ImGuiCol_Text, ToImColor(colour));
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    ImGui::PopStyleColor();
}

// Each free label is a bare window of its own. Numbering restarts every frame, so the third label
// drawn is "##label2" each time and reuses that window.
void Label(const Rect& rect, const std::string& text, Color colour, int fontSize) {
    if (!InPass()) return;
    Remembered& r = R();
    if (r.frameOfLabels != ImGui::GetFrameCount()) {
        r.frameOfLabels = ImGui::GetFrameCount();
        r.labels = 0;
    }
    std::string name = "##label" + std::to_string(r.labels++);
    ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height), ImGuiCond_Always);
    // Begin reads the padding and border, so both are pushed before it.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin(name.c_str(), nullptr, kFlags)) Label(text, colour, fontSize);
    ImGui::End();
    ImGui::PopStyleVar(2);
}

Vector2 ScrollView(Vector2 position, size_t rows, int fontSize, float barWidth,
                   const std::function<void(size_t)>& drawRow) {
    if (!InPass()) return position;
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, barWidth);
    // Hashed with the enclosing window's id, so views in different windows are remembered apart.
    ImGuiID id = ImGui::GetID("##scrollview");
    Vector2 after = position;
    if (ImGui::BeginChild(id, ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar)) {
        auto last = R().scrolls.find(id);
        if (last == R().scrolls.end() || !(last->second.x == position.x && last->second.y == position.y)) {
            ImGui::SetScrollX(position.x);
            ImGui::SetScrollY(position.y);
        }
        FontScope font(fontSize);
        ImGuiListClipper clipper;
        // Row height is measured under the pushed font, and each drawRow should fill one such
        // line. With 10000 rows of 20 pixels in a 200 pixel view, about ten are drawn.
        clipper.Begin(static_cast<int>(rows), ImGui::GetTextLineHeightWithSpacing());
        while (clipper.Step())
            for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row)
                drawRow(static_cast<size_t>(row));
        clipper.End();
        // A scroll set above takes effect in the next frame, so this still reads the old offset.
        // Remembering that offset lets the caller hand it back without undoing the pending scroll.
        after = Vector2{ImGui::GetScrollX(), ImGui::GetScrollY()};
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    R().scrolls[id] = after;
    return after;
}

}  // namespace Engine::GUI
