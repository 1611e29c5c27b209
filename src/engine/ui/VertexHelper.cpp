// The interface mesh builder's vertices, triangles and streams, with every index checked.
#include "engine/ui/VertexHelper.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace Engine::UI {

// Builds a mesh as two lists, vertices and the indices that join them in threes. Each way of
// adding checks its input before touching either list, so a rejected call leaves both as they
// were. Reading the mesh as a stream relies on those checks and does none of its own. An effect
// that rewrites the mesh takes the stream, clears the builder and adds the changed stream, since
// adding appends.
void VertexHelper::Clear() {
    _vertices.clear();
    _indices.clear();
}

void VertexHelper::AddVert(Vector3 position, Color color, Vector2 uv0) {
    AddVert(UIVertex{position, color, uv0});
}

void VertexHelper::AddVert(const UIVertex& vertex) {
    CheckRoomFor("AddVert", 1);
    _vertices.push_back(vertex);
}

void VertexHelper::AddTriangle(int i0, int i1, int i2) {
    // All three are checked before any is stored, so a bad last index cannot leave part of a
    // triangle behind.
    for (int i : {i0, i1, i2}) CheckIndex("AddTriangle", i);
    if (_indices.size() > static_cast<size_t>(std::numeric_limits<int>::max()) - 3)
        throw std::length_error("VertexHelper.AddTriangle: the builder holds as many indices as it can");
    _indices.insert(_indices.end(), {i0, i1, i2});
}

void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& vertices) {
    CheckRoomFor("AddUIVertexQuad", 4);
    // Taken before the insert, so the indices start at the quad's own corners: after 8 vertices
    // the triangles are (8, 9, 10) and (10, 11, 8).
    const int first = currentVertCount();
    _vertices.insert(_vertices.end(), vertices.begin(), vertices.end());
    _indices.insert(_indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int i) const {
    CheckIndex("PopulateUIVertex", i);
    vertex = _vertices[static_cast<size_t>(i)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int i) {
    CheckIndex("SetUIVertex", i);
    _vertices[static_cast<size_t>(i)] = vertex;
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(_indices.size());
    // Shared vertices are repeated, so a quad's 4 vertices give 6 entries.
    for (int i : _indices) stream.push_back(_vertices[static_cast<size_t>(i)]);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    if (stream.size() % 3 != 0)
        throw std::invalid_argument("VertexHelper.AddUIVertexTriangleStream: a stream of " +
                                    std::to_string(stream.size()) +
                                    " vertices is not whole triangles (three vertices each)");
    CheckRoomFor("AddUIVertexTriangleStream", stream.size());
    if (stream.size() > static_cast<size_t>(std::numeric_limits<int>::max()) - _indices.size())
        throw std::length_error("VertexHelper.AddUIVertexTriangleStream: too many indices for one builder");
    // Each stream entry becomes its own vertex, with no sharing: 6 entries added after 4 vertices
    // get indices 4 to 9.
    int next = currentVertCount();
    _vertices.insert(_vertices.end(), stream.begin(), stream.end());
    _indices.reserve(_indices.size() + stream.size());
    for (size_t k = 0; k < stream.size(); ++k) _indices.push_back(next++);
}

void VertexHelper::CheckIndex(const char* member, int i) const {
    if (i >= 0 && i < currentVertCount()) return;
    const std::string where = std::string("VertexHelper.") + member + ": vertex index " + std::to_string(i);
    // Handled apart because the range below would read "0 to -1".
    if (_vertices.empty()) throw std::out_of_range(where + ", but the builder has no vertices");
    throw std::out_of_range(where + " is outside 0 to " + std::to_string(currentVertCount() - 1) + " (" +
                            std::to_string(_vertices.size()) + " vertices)");
}

// Indices are ints, so the builder holds at most the largest int of vertices.
void VertexHelper::CheckRoomFor(const char* member, size_t moreVertices) const {
    // Subtracting from the limit, rather than adding to the size, keeps a huge request from
    // wrapping round.
    if (moreVertices > static_cast<size_t>(std::numeric_limits<int>::max()) - _vertices.size())
        throw std::length_error(std::string("VertexHelper.") + member +
                                ": too many vertices for one builder");
}

}  // namespace Engine::UI
