// The recycling list's cell pool and its text data source.
#include "ui/LoopScrollSources.h"

#include "engine/Instantiate.h"
#include "engine/Object.h"
#include "engine/ui/Widgets.h"

// The cell returned last is handed out first. With A and then B kept and B destroyed since, B's
// entry is dropped and A is reused; a copy is made only when no kept cell is left.
Engine::GameObject* LoopScrollPrefabSource::GetObject(Engine::Transform& parent) {
    while (!_pool.empty()) {
        Engine::GameObject* kept = _pool.back().get();
        _pool.pop_back();
        if (!kept) continue;  // destroyed while kept
        // The first test keeps a cell from becoming its own parent; the second skips a needless
        // move.
        if (&kept->transform() != &parent && kept->transform().parent() != &parent)
            kept->transform().SetParent(&parent, false);
        kept->SetActive(true);
        return kept;
    }
    Engine::GameObject* original = prefab.get();
    if (!original) return nullptr;
    Engine::GameObject& cell = Engine::Instantiate(*original, &parent);
    ++_created;
    cell.SetActive(true);
    return &cell;
}

void LoopScrollPrefabSource::ReturnObject(Engine::GameObject& cell) {
    cell.SetActive(false);
    // The cell keeps its parent while pooled. Return it once per use, since a second entry would
    // let GetObject hand it out twice.
    _pool.emplace_back(&cell);
}

void LoopScrollPrefabSource::ClearPool() {
    for (auto& kept : _pool)
        if (Engine::GameObject* cell = kept.get()) Engine::Object::Destroy(cell);
    _pool.clear();
}

void LoopScrollArraySource::ProvideData(Engine::Transform& cell, int index) {
    if (index < 0 || static_cast<size_t>(index) >= values.size()) return;
    if (auto* label = cell.gameObject().GetComponentInChildren<Engine::UI::Text>(true))
        label->text = values[static_cast<size_t>(index)];
}
