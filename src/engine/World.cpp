// The frame loop's phases, object creation and destruction.
#include "engine/World.h"

#include <algorithm>
#include <exception>

#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace Engine {
namespace {
World* g_current = nullptr;

// A hook that throws is logged and the loop goes on with the next component.
template <class Fn>
void Guarded(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e.what());
    } catch (...) {
        Debug::LogException("unknown exception in a component callback");
    }
}
}  // namespace

World::World() : _previous(g_current) { g_current = this; }

World::~World() {
    std::vector<GameObject*> roots = _roots;
    for (GameObject* root : roots) DestroyTree(root);
    _tasks.StopAll();
    g_current = _previous;
}

World& World::Current() { return *g_current; }
bool World::HasCurrent() { return g_current != nullptr; }

GameObject& World::CreateObject(const std::string& name, GameObject* parent, bool rect) {
    auto object = std::unique_ptr<GameObject>(new GameObject(name, rect));
    GameObject& ref = *object;
    _objects.push_back(std::move(object));
    Register(&ref.transform());
    ref._parent = parent;
    if (parent)
        parent->_children.push_back(&ref);
    else
        _roots.push_back(&ref);
    return ref;
}

void World::Register(Component* component) { _components.push_back(component); }
void World::Unregister(Component* component) {
    auto it = std::find(_components.begin(), _components.end(), component);
    if (it != _components.end()) *it = nullptr;
}

void World::AwakeAndEnable(Component* c) {
    if (!c->_awoken) {
        c->_awoken = true;
        Guarded([&] { c->Awake(); });
    }
    if (c->_enabled && !c->_enableCalled && c->gameObject().activeInHierarchy()) EnableComponent(c);
}

void World::EnableComponent(Component* c) {
    if (!c->_awoken) return AwakeAndEnable(c);
    if (c->_enableCalled) return;
    c->_enableCalled = true;
    Guarded([&] { c->OnEnable(); });
}

void World::DisableComponent(Component* c) {
    if (!c->_enableCalled) return;
    c->_enableCalled = false;
    Guarded([&] { c->OnDisable(); });
}

void World::EndLoading(const std::vector<GameObject*>& created) {
    if (--_loading > 0) return;
    std::vector<Ref<GameObject>> refs(created.begin(), created.end());
    for (auto& ref : refs) {
        GameObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        for (size_t i = 0; i < o->_components.size(); ++i) AwakeAndEnable(o->_components[i].get());
    }
}

template <class Fn>
void World::ForEachActive(Fn&& fn) {
    size_t count = _components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        if (!c || !c->_started || !c->_enableCalled) continue;
        Guarded([&] { fn(c); });
    }
}

void World::RunPendingStarts() {
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i];
        if (!c || c->_started || !c->_enableCalled) continue;
        c->_started = true;
        Guarded([&] { c->Start(); });
    }
}

void World::Step(double dt) {
    ++frameCount;
    unscaledTime += dt;
    deltaTime = dt * timeScale;
    time += deltaTime;

    RunPendingStarts();
    _fixedAccumulator += deltaTime;
    int steps = 0;
    while (_fixedAccumulator >= FixedDeltaTime && steps < 16) {
        _fixedAccumulator -= FixedDeltaTime;
        ++steps;
        ForEachActive([](Component* c) { c->FixedUpdate(); });
        _tasks.RunFixedStep();
    }
    if (steps == 16) _fixedAccumulator = 0;  // a long stall does not replay every missed step
    ForEachActive([](Component* c) { c->Update(); });
    _tasks.RunTaskPhase(_taskBudget);
    ForEachActive([](Component* c) { c->LateUpdate(); });
    _tasks.RunEndOfFrame();
    ProcessDestroyQueue();
    // Drop the slots of destroyed components.
    std::erase(_components, nullptr);
}

void World::SendFocus(bool hasFocus) {
    ForEachActive([&](Component* c) { c->OnApplicationFocus(hasFocus); });
}
void World::SendPause(bool paused) {
    ForEachActive([&](Component* c) { c->OnApplicationPause(paused); });
}
void World::SendQuit() {
    ForEachActive([](Component* c) { c->OnApplicationQuit(); });
}

void World::RequestDestroy(Object* object) {
    object->_destroyRequested = true;
    _destroyQueue.emplace_back(object);
}

void World::ProcessDestroyQueue() {
    while (!_destroyQueue.empty()) {
        std::vector<Ref<Object>> queue;
        queue.swap(_destroyQueue);
        for (auto& ref : queue)
            if (Object* o = ref.get()) DestroyNow(o);
    }
}

void World::DestroyNow(Object* object) {
    object->_destroyRequested = true;
    if (auto* go = dynamic_cast<GameObject*>(object))
        DestroyTree(go);
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponent(c);
}

void World::DestroyComponent(Component* c) {
    if (dynamic_cast<Transform*>(c) && &c->gameObject().transform() == c) return;  // only with its object
    DisableComponent(c);
    if (c->_awoken) Guarded([&] { c->OnDestroy(); });
    _tasks.StopAll(c);
    Unregister(c);
    auto& list = c->gameObject()._components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void World::DetachFromParent(GameObject* object) {
    auto& list = object->_parent ? object->_parent->_children : _roots;
    auto it = std::find(list.begin(), list.end(), object);
    if (it != list.end()) list.erase(it);
}

void World::DestroyTree(GameObject* object) {
    Ref<GameObject> self(object);
    object->_destroyRequested = true;
    std::vector<GameObject*> children = object->_children;
    for (GameObject* child : children) DestroyTree(child);
    if (!self) return;
    for (size_t i = object->_components.size(); i-- > 0;) {
        Component* c = object->_components[i].get();
        DisableComponent(c);
        if (c->_awoken) Guarded([&] { c->OnDestroy(); });
        _tasks.StopAll(c);
        Unregister(c);
    }
    DetachFromParent(object);
    auto it = std::find_if(_objects.begin(), _objects.end(), [&](auto& p) { return p.get() == object; });
    if (it != _objects.end()) _objects.erase(it);
}

void World::ClearScene() {
    std::vector<GameObject*> roots = _roots;
    for (GameObject* root : roots)
        if (!root->survivesSceneLoad()) DestroyTree(root);
}

}  // namespace Engine
