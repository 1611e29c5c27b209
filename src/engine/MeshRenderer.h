// Renderers as state: what the interface code reads and writes of them (sorting), with nothing drawn.
#pragma once

#include <string>

#include "engine/Component.h"

namespace Engine {

class Renderer : public Component {
public:
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;

    // Orders renderers of one sorting layer: higher is drawn later, over lower ones (-32768..32767).
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order);
    std::string sortingLayerName = "Default";

private:
    int _sortingOrder = 0;
};

class MeshRenderer : public Renderer {
public:
    std::string TypeName() const override { return "MeshRenderer"; }
};

}  // namespace Engine
