// VertexHelper: the builder of an interface mesh, a list of vertices and the triangles between them.
#pragma once

#include <array>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/UIVertex.h"

namespace Engine::UI {

// Mesh effects read the triangles as a stream (three vertices a triangle), change it and write it back.
// Every index is checked: one outside the vertices, or a stream that is not whole triangles, throws
// std::out_of_range or std::invalid_argument with the reason, before the builder changes.
class VertexHelper {
public:
    VertexHelper() = default;

    void Clear();
    int currentVertCount() const { return static_cast<int>(_vertices.size()); }
    int currentIndexCount() const { return static_cast<int>(_indices.size()); }

    void AddVert(Vector3 position, Color color, Vector2 uv0);
    void AddVert(const UIVertex& vertex);
    // A triangle of three vertices already added.
    void AddTriangle(int i0, int i1, int i2);
    // Four vertices in order round the quad, and its two triangles (0, 1, 2) and (2, 3, 0).
    void AddUIVertexQuad(const std::array<UIVertex, 4>& vertices);

    // Vertex i into `vertex`.
    void PopulateUIVertex(UIVertex& vertex, int i) const;
    void SetUIVertex(const UIVertex& vertex, int i);

    // `stream` becomes the triangles' vertices, three a triangle, in the order of the triangles.
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;
    // Adds the stream's vertices and one triangle for each three of them.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);

    const std::vector<UIVertex>& vertices() const { return _vertices; }
    const std::vector<int>& indices() const { return _indices; }

private:
    void CheckIndex(const char* member, int i) const;
    void CheckRoomFor(const char* member, size_t moreVertices) const;

    std::vector<UIVertex> _vertices;
    std::vector<int> _indices;  // three a triangle
};

}  // namespace Engine::UI
