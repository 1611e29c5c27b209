// Renderer state read from documents.
#include "engine/MeshRenderer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"

namespace Engine {

// Keeps a renderer's sorting state within its range and moves it to and from documents; loading
// goes through the same clamp as code does.
void Renderer::SetSortingOrder(int order) {
    _sortingOrder = std::clamp(order, -32768, 32767);
}

void Renderer::Deserialize(const nlohmann::json& fields, SceneLoadContext& context) {
    Component::Deserialize(fields, context);
    int order = _sortingOrder;
    // The value passes through a local so that a document cannot bypass the clamp: 40000 in the
    // file is stored as 32767.
    if (context.Read(fields, "sortingOrder", order)) SetSortingOrder(order);
    context.Read(fields, "sortingLayerName", sortingLayerName);
}
void Renderer::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "sortingOrder", _sortingOrder);
    ctx.Write(f, "sortingLayerName", sortingLayerName);
}

}  // namespace Engine
