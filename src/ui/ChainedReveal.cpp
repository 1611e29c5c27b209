// The chained reveals' walks up and across the hierarchy; a missing step is a warning, never a fault.
#include "ui/ChainedReveal.h"

#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace {

// Passes a reveal from one list item to the next by position in the hierarchy. The messages "Show"
// and "Alpha" arrive at a component, which climbs to its item, steps to the following sibling and
// activates objects below it; the last item ends the chain. OnDisable undoes this by switching off
// objects in later items. Sibling order and nesting depth are therefore part of the contract:
// moving an object a level up or down changes what is revealed.
bool HasGridLayout(const Engine::GameObject& object) {
    return object.GetComponentByName("GridLayoutGroup") != nullptr;
}

// Walks depth first, an object's own components before those of its children, without checking
// whether objects are active. The order matters, since Alpha leaves out the last one found.
void Collect(Engine::GameObject& object, std::vector<AwakeAlphaAnime*>& out) {
    for (auto* c : object.GetComponents<AwakeAlphaAnime>()) out.push_back(c);
    for (auto* child : object.children()) Collect(*child, out);
}

}  // namespace

AwakePlayAni::AwakePlayAni() {
    RegisterMessage("Show", [this](const Engine::MessageArg&) { Show(); });
}

void AwakePlayAni::Show() {
    Engine::GameObject* parent = gameObject().parent();
    Engine::GameObject* grandparent = parent ? parent->parent() : nullptr;
    if (!grandparent) {
        Engine::Debug::LogWarning("AwakePlayAni on \"" + name() + "\": no grandparent");
        return;
    }
    const auto& items = grandparent->children();
    // The parent is the list item here, so its sibling index is its place in items: from index 2
    // of 5, the item at index 3 is opened.
    const int index = parent->GetSiblingIndex();
    if (index + 1 >= static_cast<int>(items.size())) return;  // the last item
    Engine::GameObject* next = items[static_cast<size_t>(index) + 1];
    if (next->children().empty()) {
        Engine::Debug::LogWarning("AwakePlayAni on \"" + name() + "\": the next item \"" + next->name() +
                                  "\" has no child");
        return;
    }
    next->children().front()->SetActive(true);
}

void AwakePlayAni::OnDisable() {
    Engine::GameObject* parent = gameObject().parent();
    if (!parent || !parent->parent()) return;
    // Clears the object's own active flag, so showing the list again does not bring it back by
    // itself. The first item stays on to start the chain.
    if (parent->GetSiblingIndex() != 0) gameObject().SetActive(false);
}

AwakeAlphaAnime::AwakeAlphaAnime() {
    RegisterMessage("Alpha", [this](const Engine::MessageArg&) { Alpha(); });
}

void AwakeAlphaAnime::Alpha() {
    Engine::GameObject* parent = gameObject().parent();
    Engine::GameObject* grandparent = parent ? parent->parent() : nullptr;
    Engine::GameObject* list = grandparent ? grandparent->parent() : nullptr;
    if (!list) {
        Engine::Debug::LogWarning("AwakeAlphaAnime on \"" + name() + "\": no great-grandparent");
        return;
    }
    // The grandparent is the item at this depth; if it carries a grid layout, the chain stops here
    // without a warning.
    if (HasGridLayout(*grandparent)) return;
    const auto& items = list->children();
    const int index = grandparent->GetSiblingIndex();
    if (index + 1 >= static_cast<int>(items.size())) return;  // the last item
    Engine::GameObject* next = items[static_cast<size_t>(index) + 1];
    if (next->children().size() < 2) {
        Engine::Debug::LogWarning("AwakeAlphaAnime on \"" + name() + "\": the next item \"" + next->name() +
                                  "\" has no second child");
        return;
    }
    Engine::GameObject& target = *next->children()[1];
    std::vector<AwakeAlphaAnime*> found;
    Collect(target, found);
    Engine::Debug::Log(target.name() + " " + std::to_string(found.size()));
    // Writing the bound as i + 1 avoids the unsigned wrap that size() - 1 would give for an empty
    // result. Three found components activate two objects; one activates none.
    for (size_t i = 0; i + 1 < found.size(); ++i) {
        Engine::GameObject& object = found[i]->gameObject();
        Engine::Debug::Log(object.name() + " active " + (object.activeSelf() ? "True" : "False"));
        if (!object.activeSelf()) object.SetActive(true);
    }
}

void AwakeAlphaAnime::OnDisable() {
    Engine::GameObject* parent = gameObject().parent();
    Engine::GameObject* grandparent = parent ? parent->parent() : nullptr;
    if (!grandparent || HasGridLayout(*grandparent)) return;
    // Items 0 and 1 keep their objects active; from index 2 on they are switched off.
    if (grandparent->GetSiblingIndex() > 1) gameObject().SetActive(false);
}
