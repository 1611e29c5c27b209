// The mesh side of the copy effects: a triangle stream with the effect's copies in front of it.
#include <utility>

#include "engine/ui/Effects.h"
#include "engine/ui/VertexHelper.h"

namespace Engine::UI {

// The offsets and colours are the ones the renderer draws with (AppendOffsets, CopyColor), so a mesh and
// a drawn graphic get the same copies.
void BaseMeshEffect::AddCopies(std::vector<UIVertex>& stream) const {
    std::vector<Vector2> offsets;
    AppendOffsets(offsets);
    std::vector<UIVertex> out;
    out.reserve(stream.size() * (offsets.size() + 1));
    for (Vector2 d : offsets) {
        for (const UIVertex& v : stream) {
            UIVertex copy = v;
            copy.position.x += d.x;
            copy.position.y += d.y;
            copy.color = CopyColor(v.color);
            out.push_back(copy);
        }
    }
    out.insert(out.end(), stream.begin(), stream.end());
    stream = std::move(out);
}

void BaseMeshEffect::ModifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled()) return;
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    AddCopies(stream);
    // Built apart and moved in, so a stream too big for one builder leaves `vh` as it was.
    VertexHelper result;
    result.AddUIVertexTriangleStream(stream);
    vh = std::move(result);
}

}  // namespace Engine::UI
