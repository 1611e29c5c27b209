// The parent chain of a transform, root first, walked once per question.
#include "engine/TransformChain.h"

#include <vector>

#include "engine/CachedCast.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace Engine::TransformChain {
namespace {

// The chain root first; most chains fit the inline slots, deeper ones spill into a vector.
class Chain {
public:
    explicit Chain(const Transform& t) {
        for (const Transform* p = &t; p; p = p->parent()) {
            if (_count < kInline)
                _inline[_count] = p;
            else
                _spill.push_back(p);
            ++_count;
        }
    }
    size_t size() const { return _count; }
    // i = 0 is the root.
    const Transform& operator[](size_t i) const {
        size_t fromLeaf = _count - 1 - i;
        return fromLeaf < kInline ? *_inline[fromLeaf] : *_spill[fromLeaf - kInline];
    }

private:
    static constexpr size_t kInline = 32;
    const Transform* _inline[kInline];
    std::vector<const Transform*> _spill;
    size_t _count = 0;
};

}  // namespace

Rect DrivenRoot(const Transform& t) {
    if (t.parent()) return {};
    if (auto* rect = CachedCast<RectTransform>(const_cast<Transform*>(&t)))
        for (const auto& component : t.gameObject().components()) component->DriveRootRect(*rect);
    return {};
}

Matrix4x4 World(const Transform& t) {
    Chain chain(t);
    Rect parentRect = DrivenRoot(chain[0]);
    Matrix4x4 world;
    for (size_t i = 0; i < chain.size(); ++i) {
        world = i == 0 ? chain[i].LocalMatrixIn(parentRect) : world * chain[i].LocalMatrixIn(parentRect);
        parentRect = chain[i].RectIn(parentRect);
    }
    return world;
}

Rect OwnRect(const Transform& t) {
    Chain chain(t);
    Rect rect = DrivenRoot(chain[0]);
    for (size_t i = 0; i < chain.size(); ++i) rect = chain[i].RectIn(rect);
    return rect;
}

}  // namespace Engine::TransformChain
