// Where a recycling list's cells come from (copies of one cell object, kept for reuse) and what fills them
// as they come into view (a data source).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

// Copies of `prefab` (a scene object, often inactive, or an object template's tree) made on demand and
// kept after use: a returned cell is deactivated and handed out again before anything new is made. Lists
// hold their sources shared (scripts pass them around), so sources are made with std::make_shared.
class LoopScrollPrefabSource : public std::enable_shared_from_this<LoopScrollPrefabSource> {
public:
    LoopScrollPrefabSource() = default;
    explicit LoopScrollPrefabSource(Engine::GameObject* cellPrefab) : prefab(cellPrefab) {}

    Engine::Ref<Engine::GameObject> prefab;

    // An active cell under `parent`: a kept one when there is one, else a new copy; null without a prefab.
    Engine::GameObject* GetObject(Engine::Transform& parent);
    // Deactivates the cell and keeps it for the next GetObject.
    void ReturnObject(Engine::GameObject& cell);
    // Destroys the kept cells.
    void ClearPool();

    size_t pooledCount() const { return _pool.size(); }
    const std::vector<Engine::Ref<Engine::GameObject>>& pool() const { return _pool; }
    // Copies made so far: a list that reuses its cells stops making them after its first fill.
    int createdCount() const { return _created; }

private:
    std::vector<Engine::Ref<Engine::GameObject>> _pool;
    int _created = 0;
};

// Fills a cell with the data of its index, as it comes into view.
class LoopScrollDataSource : public std::enable_shared_from_this<LoopScrollDataSource> {
public:
    virtual ~LoopScrollDataSource() = default;
    virtual void ProvideData(Engine::Transform& cell, int index) = 0;
};

// One text per index: the cell's first text label (itself or below it, inactive ones too) shows it; an
// index past the texts leaves the label as it is.
class LoopScrollArraySource : public LoopScrollDataSource {
public:
    explicit LoopScrollArraySource(std::vector<std::string> texts) : values(std::move(texts)) {}
    void ProvideData(Engine::Transform& cell, int index) override;

    std::vector<std::string> values;
};
