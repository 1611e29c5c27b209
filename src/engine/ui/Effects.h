// Graphic effects: Shadow (one copy of the graphic, offset, in the effect colour) and Outline (four copies
// around it). The renderer draws the copies under the graphic itself; ModifyMesh makes the same copies of a
// mesh.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/UIVertex.h"

namespace Engine::UI {

class VertexHelper;

// An effect on the graphics of its object: copies of each one drawn first, at offsets in canvas units.
class BaseMeshEffect : public Component {
public:
    bool IsA(const std::string& typeName) const override {
        return typeName == "BaseMeshEffect" || Component::IsA(typeName);
    }
    // The offsets of the copies, in the order drawn.
    virtual void AppendOffsets(std::vector<Vector2>& offsets) const = 0;
    // The colour of a copy of a graphic drawn in `graphicColour`.
    virtual Color CopyColor(const Color& graphicColour) const = 0;

    // The effect on a mesh: the builder becomes its triangle stream with, in front of it, one copy of the
    // stream per offset (each vertex moved by the offset and coloured CopyColor of its own colour), the
    // copies that the renderer draws from the graphic's state. An effect that is not active and enabled
    // leaves the builder as it is.
    virtual void ModifyMesh(VertexHelper& vh);
    // The copies put in front of `stream`, as ModifyMesh does.
    void AddCopies(std::vector<UIVertex>& stream) const;
};

class Shadow : public BaseMeshEffect {
public:
    std::string TypeName() const override { return "Shadow"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "Shadow" || BaseMeshEffect::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void AppendOffsets(std::vector<Vector2>& offsets) const override { offsets.push_back(effectDistance); }
    // effectColor; with useGraphicAlpha its alpha is also multiplied by the graphic's.
    Color CopyColor(const Color& graphicColour) const override;

    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
    bool useGraphicAlpha = true;
};

// Four copies, at the distance's corners (x, y), (x, -y), (-x, y), (-x, -y).
class Outline : public Shadow {
public:
    std::string TypeName() const override { return "Outline"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "Outline" || Shadow::IsA(typeName);
    }
    void AppendOffsets(std::vector<Vector2>& offsets) const override;
};

void RegisterEffectComponents();

}  // namespace Engine::UI
