// The offsets and colours of the shadow and outline effects, and their fields.
#include "engine/ui/Effects.h"

#include "engine/ComponentRegistry.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/RectMask2D.h"

namespace Engine::UI {

// Outline inherits this and Serialize, so both effects store the same three fields.
void Shadow::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "effectColor", effectColor);
    ctx.Read(f, "effectDistance", effectDistance);
    ctx.Read(f, "useGraphicAlpha", useGraphicAlpha);
}

void Shadow::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "effectColor", effectColor);
    ctx.Write(f, "effectDistance", effectDistance);
    ctx.Write(f, "useGraphicAlpha", useGraphicAlpha);
}

Color Shadow::CopyColor(const Color& graphic) const {
    Color c = effectColor;
    // Lets the copies fade with the graphic: an effect alpha of 0.5 on a graphic at 0.5 gives
    // 0.25. The graphic's red, green and blue are not used.
    if (useGraphicAlpha) c.a *= graphic.a;
    return c;
}

void Outline::AppendOffsets(std::vector<Vector2>& offsets) const {
    const Vector2 d = effectDistance;
    // Added after what the vector already holds. A distance of (1, -1) gives (1, -1), (1, 1), (-1,
    // -1), (-1, 1); a zero component makes pairs of copies coincide.
    offsets.insert(offsets.end(), {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}});
}

// BaseMeshEffect is abstract, so it is not registered.
void RegisterEffectComponents() {
    ComponentRegistry::Register<Shadow>("Shadow");
    ComponentRegistry::Register<Outline>("Outline");
    ComponentRegistry::Register<RectMask2D>("RectMask2D");
}

}  // namespace Engine::UI
