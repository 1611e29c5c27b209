// Scene objects: hierarchy, activation and component ownership.
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/World.h"

namespace Engine {

// Most objects hold a few components: room for them is made at once, beside the object in memory, so
// adding them moves nothing and teardown finds the list on the next cache lines.
constexpr size_t kComponentsReserved = 4;

// The transform goes in first and without Attach, so its hook mask and owner are set by hand and
// no creation hook runs from here. _transform is a plain pointer into _components, which owns it.
GameObject::GameObject(std::string name, bool rect) : _name(std::move(name)) {
    _isGameObject = true;
    _components.reserve(kComponentsReserved);
    std::unique_ptr<Transform> t;
    if (rect) {
        t = std::make_unique<RectTransform>();
        // The mask comes from the concrete type, named here because t is only a Transform pointer;
        // AddComponent does the same for other components.
        t->_hooks = HooksOf<RectTransform>();
    } else {
        t = std::make_unique<Transform>();
        t->_hooks = HooksOf<Transform>();
    }
    t->_gameObject = this;
    _transform = t.get();
    _components.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(const std::string& name, GameObject* parent, bool rect) {
    return World::Current().CreateObject(name, parent, rect);
}

RectTransform* GameObject::rectTransform() const {
    return CachedCast<RectTransform>(_transform);
}

bool GameObject::activeInHierarchy() const {
    // One inactive ancestor is enough: an object whose own flag is true still counts as inactive
    // under a parent that is switched off. The cost grows with depth, as nothing is cached.
    for (const GameObject* o = this; o; o = o->_parent)
        if (!o->_activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    // Has to be read before the flag changes, since ActivationChanged compares this old state with
    // the new one to decide whether hooks run.
    bool was = activeInHierarchy();
    _activeSelf = active;
    ActivationChanged(was);
}

void GameObject::ActivationChanged(bool wasActive) {
    if (_inert) return;  // a template's components are never woken
    bool now = activeInHierarchy();
    // Under an inactive parent, flipping the object's own flag leaves both values false, so
    // nothing runs. During a load the flag is still stored, but no hook is called from here.
    if (now == wasActive || World::Current().loading()) return;
    World& world = World::Current();
    // Enable top-down, disable bottom-up, as hierarchies expect.
    // Hooks may destroy or move siblings: walk a snapshot, passing over those destroyed or moved away
    // meanwhile.
    std::vector<Ref<GameObject>> children(this->children().begin(), this->children().end());
    auto visitChildren = [&](bool childWasActive) {
        for (const Ref<GameObject>& ref : children) {
            GameObject* child = ref.get();
            // A child whose own flag is false was inactive before and stays so, and its whole
            // subtree with it, so the walk stops there.
            if (child && child->_parent == this && child->_activeSelf)
                child->ActivationChanged(childWasActive);
        }
    };
    if (now) {
        // The size is read again on each turn and access is by index, because a hook may add a
        // component and make the vector reallocate, which would break iterators.
        for (size_t i = 0; i < _components.size(); ++i) world.AwakeAndEnable(_components[i].get());
        visitChildren(false);
    } else {
        visitChildren(true);
        for (size_t i = 0; i < _components.size(); ++i) world.DisableComponent(_components[i].get());
    }
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == _parent || parent == this) return;
    if (_inert || (parent && parent->_inert)) {
        Debug::LogWarning("GameObject " + _name +
                          ": a template object is not moved into or out of a template");
        return;
    }
    // Walks up from the new parent. With A above B above C, moving A under C visits C, B, then A
    // itself, and the call is dropped; a cycle would make activeInHierarchy loop forever.
    for (GameObject* p = parent; p; p = p->_parent)
        if (p == this) return;  // would make a cycle
    bool was = activeInHierarchy();
    World& world = World::Current();
    // Detaching comes while _parent still names the old parent. The earlier activation state is
    // taken before that, as it depends on the old ancestors.
    world.DetachFromParent(this);
    _parent = parent;
    (parent ? parent->_children : world._roots).Append(this);
    // Hooks run only if the move changed the effective state, as when an active object goes from
    // an active parent to an inactive one.
    ActivationChanged(was);
}

int GameObject::GetSiblingIndex() const {
    // An object that is in no sibling list has no index to report.
    if (_siblingIndex == kNoSibling) return -1;
    const SiblingList& siblings = _parent ? _parent->_children : World::Current()._roots;
    siblings.Items();  // closes holes, so the index counts live siblings only
    return static_cast<int>(_siblingIndex);
}

void GameObject::SetSiblingIndex(int index) {
    if (_siblingIndex == kNoSibling) return;
    SiblingList& siblings = _parent ? _parent->_children : World::Current()._roots;
    // Negative values are raised to 0 before the cast, since -1 as a size_t would become the
    // largest possible index.
    siblings.Move(this, static_cast<size_t>(std::max(index, 0)));
}

Component* GameObject::GetComponentByName(const std::string& typeName) const {
    // Goes through IsA rather than comparing exact names, and the first match in list order wins.
    for (auto& c : _components)
        if (c->IsA(typeName)) return c.get();
    return nullptr;
}

// The owner is set and the component stored before any hook runs, so an Awake that searches its
// own object already finds it. The reference stays good after the move because only the owning
// pointer moves, not the component.
Component& GameObject::Attach(std::unique_ptr<Component> component) {
    component->_gameObject = this;
    Component& ref = *component;
    _components.push_back(std::move(component));
    if (_inert) return ref;  // outside the frame: no hooks
    World& world = World::Current();
    world.Register(&ref);
    // On an inactive object the component stays registered but asleep until ActivationChanged
    // wakes it.
    if (activeInHierarchy() && !world.loading()) world.AwakeAndEnable(&ref);
    return ref;
}

namespace {
// Depth-first, parent before children, so a match deep under the first root is returned ahead of a
// match that is the second root. An inactive object hides its whole subtree.
GameObject* FindByName(const std::vector<GameObject*>& list, const std::string& name) {
    for (GameObject* o : list) {
        if (!o->activeInHierarchy()) continue;
        if (o->name() == name) return o;
        if (GameObject* found = FindByName(o->children(), name)) return found;
    }
    return nullptr;
}
void CollectTagged(const std::vector<GameObject*>& list, const std::string& tag,
                   std::vector<GameObject*>& out) {
    for (GameObject* o : list) {
        if (!o->activeInHierarchy()) continue;
        if (o->CompareTag(tag)) out.push_back(o);
        CollectTagged(o->children(), tag, out);
    }
}
}  // namespace

GameObject* GameObject::Find(const std::string& nameOrPath) {
    auto slash = nameOrPath.find('/');
    // Without a slash the name is searched at every depth; with one, the first part must be a
    // root's name.
    if (slash == std::string::npos) return FindByName(World::Current().roots(), nameOrPath);
    std::string rootName = nameOrPath.substr(0, slash);
    for (GameObject* root : World::Current().roots()) {
        if (root->name() != rootName) continue;
        // "City/Cameras/LineCamera" looks for "Cameras/LineCamera" under each root named "City".
        // Roots may share a name, so a missing or inactive result moves on to the next one.
        Transform* t = root->transform().Find(nameOrPath.substr(slash + 1));
        if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    // Collects every match before taking the first, so it costs a full walk of the active scene
    // even when an early object matches.
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    CollectTagged(World::Current().roots(), tag, out);
    return out;
}

}  // namespace Engine
