// Folding the small toggles out and in with tweens; a missing part is a warning.
#include "ui/SmallToggleGroup.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Widgets.h"

// Shows or hides a group of toggles, driven by the message "OnClickedToggle" or by a direct call
// to the method of that name. Start collects the toggles, which both directions then walk in
// order. Folding in leaves every part it finds transparent and its background displaced, and
// folding out animates from that state, so the two branches have to stay mirror images of each
// other.
SmallToggleGroup::SmallToggleGroup() {
    RegisterMessage("OnClickedToggle", [this](const Engine::MessageArg& arg) {
        // The text "true" or a number other than zero folds out; anything else folds in.
        OnClickedToggle(Engine::MessageString(arg) == "true" || Engine::MessageFloat(arg) != 0);
    });
}

void SmallToggleGroup::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    context.Read(fields, "fadeTime", fadeTime);
    context.Read(fields, "moveTime", moveTime);
}
void SmallToggleGroup::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.Write(f, "fadeTime", fadeTime);
    ctx.Write(f, "moveTime", moveTime);
}

void SmallToggleGroup::Start() {
    // Emptied first, so that running Start again does not list a toggle twice.
    smallToggles.clear();
    for (auto* child : gameObject().children()) {
        if (auto* toggle = child->GetComponent<Engine::UI::Toggle>())
            smallToggles.emplace_back(toggle);
        else
            Engine::Debug::LogWarning("SmallToggleGroup on \"" + name() + "\": \"" + child->name() +
                                      "\" has no toggle");
    }
}

namespace {

// Returns null after the warning, and callers then skip only the step that needed the group.
Engine::UI::CanvasGroup* GroupOf(Engine::GameObject& object, const std::string& owner) {
    auto* group = object.GetComponent<Engine::UI::CanvasGroup>();
    if (!group)
        Engine::Debug::LogWarning("SmallToggleGroup on \"" + owner + "\": \"" + object.name() +
                                  "\" has no canvas group");
    return group;
}

Engine::Transform* BackgroundOf(Engine::UI::Toggle& toggle, const std::string& owner) {
    Engine::Transform* background = toggle.transform().Find("Background");
    if (!background)
        Engine::Debug::LogWarning("SmallToggleGroup on \"" + owner + "\": \"" + toggle.name() +
                                  "\" has no child \"Background\"");
    return background;
}

}  // namespace

void SmallToggleGroup::OnClickedToggle(bool flag) {
    namespace Tw = Engine::Tweening;
    if (flag) {
        gameObject().SetActive(true);
        // Folding in set the alpha of the whole group to 0, which would hide the toggles however
        // far they had faded in.
        if (auto* group = GroupOf(gameObject(), name())) group->alpha = 1;
        auto sequence = Tw::NewSequence();
        for (auto& ref : smallToggles) {
            Engine::UI::Toggle* toggle = ref.get();
            if (!toggle) continue;
            // Appended fades run one after another, while the background moves stand outside the
            // sequence and start together. With three toggles and both times at 0.1, the
            // backgrounds are home after 0.1 seconds and the last fade ends at 0.3.
            if (auto* group = GroupOf(toggle->gameObject(), name()))
                sequence->Append(Tw::Fade(*group, 1, fadeTime));
            if (auto* background = BackgroundOf(*toggle, name())) Tw::MoveLocalY(*background, 0, moveTime);
        }
        return;
    }
    if (auto* group = GroupOf(gameObject(), name())) group->alpha = 0;
    for (size_t i = 0; i < smallToggles.size(); ++i) {
        Engine::UI::Toggle* toggle = smallToggles[i].get();
        if (!toggle) continue;
        // Each background is set off by 46 units more than the one before: 46, 92, 138. The index
        // also counts skipped entries, so a gap does not shift the later ones.
        if (auto* background = BackgroundOf(*toggle, name()))
            Tw::MoveLocalY(*background, 46.0f * static_cast<float>(i + 1), 0.01f);
        if (auto* group = GroupOf(toggle->gameObject(), name())) group->alpha = 0;
    }
    // Comes last, once the alphas are reset and the moves begun.
    gameObject().SetActive(false);
}

// Only the object is switched off here; alphas and background offsets stay as they are until
// OnClickedToggle sets them.
void SmallToggleGroup::OnDisable() {
    gameObject().SetActive(false);
}
