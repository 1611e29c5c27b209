// The labels of HUDText.
#include "ui/HUDText.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/Widgets.h"

// Loads and saves the label settings on top of the stack's own fields, and covers both halves of
// showing a text: MakeGraphic builds a label from the settings as they stand at that moment, and
// Add writes the words into the graphic that AddEntry hands back. A graphic that is no text, or
// none at all, drops the words.
void HUDText::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    FloatingStack::Deserialize(fields, context);
    context.Read(fields, "FontSize", FontSize);
    context.Read(fields, "Font", Font);
    context.Read(fields, "Alignment", Alignment);
    context.Read(fields, "FontStyle", FontStyle);
}
void HUDText::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    FloatingStack::Serialize(f, ctx);
    ctx.Write(f, "FontSize", FontSize);
    ctx.Write(f, "Font", Font);
    ctx.Write(f, "Alignment", Alignment);
    ctx.Write(f, "FontStyle", FontStyle);
}

void HUDText::Add(const std::string& text, Engine::Color c, float stayDuration) {
    // A reused label shows the new text too.
    if (auto* label = dynamic_cast<Engine::UI::Text*>(AddEntry(c, stayDuration))) label->text = text;
}

Engine::UI::Graphic& HUDText::MakeGraphic(Engine::GameObject& holder) {
    auto& label = holder.AddComponent<Engine::UI::Text>();
    label.fontSize = FontSize;
    // Clamped before the cast so that a stored number outside the enumeration still gives one of
    // its values: 12 becomes 8, -1 becomes 0.
    label.alignment = static_cast<Engine::UI::TextAnchor>(std::clamp(Alignment, 0, 8));
    label.fontStyle = static_cast<Engine::UI::FontStyle>(std::clamp(FontStyle, 0, 3));
    return label;
}
