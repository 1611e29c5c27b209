// Selecting the items and sliding them in.
#include "ui/ToggleEnable.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/Transform.h"
#include "engine/tween/Tweens.h"

// Start gathers the sliding items and a starting place for each in two lists that share an index;
// OnEnable slides those items and OnDisable returns them to their places. Start itself moves
// nothing, so the items stay where the scene put them until the first disable, and the slide shows
// from the next enable on.
void ToggleEnable::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    context.Read(fields, "Type", Type);
}
void ToggleEnable::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.Write(f, "Type", Type);
}

void ToggleEnable::Start() {
    anime.clear();
    pos.clear();
    const auto& children = gameObject().children();
    for (size_t i = 0; i < children.size(); ++i) {
        // The index counts skipped children too: with five children, Type 2 takes 0, 2 and 4.
        const bool selected = Type == 1 || (Type == 2 && i % 2 == 0);
        if (!selected) continue;
        Engine::GameObject* child = children[i];
        Engine::RectTransform* rect =
            child->children().empty() ? nullptr : child->children().front()->rectTransform();
        if (!rect) {
            Engine::Debug::LogWarning("ToggleEnable on \"" + name() + "\": \"" + child->name() +
                                      "\" has no interface child");
            continue;
        }
        // Both lists grow together, past the checks above, so index i means one item in each.
        anime.emplace_back(rect);
        pos.push_back({rect->localPosition().x - 250, rect->localPosition().y, 0});
    }
}

void ToggleEnable::OnEnable() {
    if (anime.empty()) return;
    if (_slide) _slide->Kill();
    _slide = Engine::Tweening::NewSequence();
    for (auto& ref : anime)
        if (auto* rect = ref.get()) _slide->Append(Engine::Tweening::MoveLocalX(*rect, 0, 0.1f));
}

void ToggleEnable::OnDisable() {
    // Stopped before the items are put back, or a slide still running could move them again.
    if (_slide) _slide->Kill();
    _slide.reset();
    for (size_t i = 0; i < anime.size() && i < pos.size(); ++i)
        if (auto* rect = anime[i].get()) rect->SetLocalPosition(pos[i]);
}
