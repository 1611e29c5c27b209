// One object pool: construction, growth, handing out and taking back copies, clearing.
#include "resources/Pool.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Instantiate.h"

namespace SG {
namespace {

using Cell = std::shared_ptr<Engine::Object*>;

// A copy that is gone or on its way out: never handed out, copied or counted.
bool Destroyed(const Cell& cell) {
    // Destruction can be requested while the cell still points at the object, so both states are
    // checked.
    return !*cell || (*cell)->destroyRequested();
}

Engine::GameObject& CopyOf(const Cell& cell) {
    // Needs a cell that is not null, so callers drop destroyed copies first. The downcast holds
    // because PushObject stores only GameObject cells.
    return *static_cast<Engine::GameObject*>(*cell);
}

}  // namespace

Pool::Pool(std::string name, const Engine::GameObject& objectTemplate, Engine::GameObject& rootPoolObj,
           int initialCount, PoolInflationType type)
    : _name(std::move(name)), _type(type) {
    Engine::GameObject& root = Engine::GameObject::Create("Pool: " + _name, &rootPoolObj);
    _root = &root;
    // The template is copied only here; Expand then clones a copy from the stack. An initialCount
    // of 5 gives 6 copies, and 0 gives 2.
    PushObject(Engine::Instantiate(objectTemplate, &root.transform()));
    Expand(std::max(initialCount, 1));
}

void Pool::PushObject(Engine::GameObject& copy) {
    copy.SetActive(false);
    // Push recognises returned copies by this name, so one renamed while in use is not taken back.
    copy.SetName(_name);
    _stack.Push(copy.aliveCell());
    copy.SetParent(_root.get());
}

void Pool::DropDestroyed() {
    _stack.RemoveWhere(Destroyed);
}

void Pool::Expand(int n) {
    if (!_root) return;
    DropDestroyed();
    Cell top;
    if (!_stack.TryPeek(top)) return;
    // The source is peeked, not popped, so it stays in the pool while its clones are stacked above
    // it.
    Engine::GameObject& source = CopyOf(top);
    for (int i = 0; i < n; ++i) PushObject(Engine::Instantiate(source, &_root->transform()));
}

int Pool::Count() {
    DropDestroyed();
    return _stack.Count();
}

Engine::GameObject* Pool::Pop(bool autoActive) {
    if (!_root) return nullptr;
    // Under DOUBLE with 1 copy pooled and 3 handed out, Expand(4) makes 5, and the pop leaves 4.
    // The max is needed because _inUsed drops below zero when Push accepts a same-named object
    // that was never popped.
    if (Count() == 1)
        Expand(_type == PoolInflationType::INCREMENT ? 1 : _stack.Count() + std::max(_inUsed, 0));
    Cell cell;
    if (!_stack.TryPop(cell)) return nullptr;
    ++_inUsed;
    Engine::GameObject& copy = CopyOf(cell);
    if (autoActive) copy.SetActive(true);
    return &copy;
}

void Pool::Push(Engine::GameObject& gameObject) {
    if (!_root || gameObject.inert() || gameObject.destroyRequested() || gameObject.name() != _name) return;
    // Tested before the counter changes, so returning a copy twice lowers _inUsed once.
    if (_stack.Contains(gameObject.aliveCell())) return;
    --_inUsed;
    PushObject(gameObject);
}

void Pool::Clear() {
    Engine::GameObject* root = _root.get();
    if (!root) return;
    std::unordered_set<const Engine::Object*> pooled;  // emptying the stack, one pass
    _stack.RemoveWhere([&](const Cell& cell) {
        pooled.insert(*cell);
        return true;
    });
    // Gathered before any move, because SetParent alters the child list being walked.
    std::vector<Engine::GameObject*> handedOut;
    for (Engine::GameObject* child : root->children())
        if (!pooled.count(child)) handedOut.push_back(child);
    for (Engine::GameObject* copy : handedOut) copy->SetParent(root->parent());
    Engine::Object::DestroyImmediate(root);
}

}  // namespace SG
