// The frame loop's phases, object creation and destruction.
#include "engine/World.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/GuiPass.h"

namespace Engine {
World* World::s_current = nullptr;

namespace {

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

constexpr auto kEarlier = [](const auto& a, const auto& b) { return a.order < b.order; };

std::vector<Ref<GameObject>> Snapshot(const std::vector<GameObject*>& list) {
    return {list.begin(), list.end()};
}
}  // namespace

World::World() : _previous(s_current) {
    s_current = this;
}

World::~World() {
    DestroyAllRoots(false);
    for (const Ref<GameObject>& top : _templates)
        if (GameObject* o = top.get()) DestroyTree(o);
    _tasks.StopAll();
    for (Object* o : _destroyQueue)  // objects outside the scene (assets) that outlive the world
        if (o) o->_queueSlot = Object::kNotQueued;
    s_current = _previous;
}

void World::Own(std::unique_ptr<GameObject> object) {
    GameObject& ref = *object;
    if (_freeSlots.empty()) {
        ref._worldSlot = _objects.size();
        _objects.push_back(std::move(object));
    } else {
        ref._worldSlot = _freeSlots.back();
        _freeSlots.pop_back();
        _objects[ref._worldSlot] = std::move(object);
    }
}

GameObject& World::CreateObject(const std::string& name, GameObject* parent, bool rect) {
    PartPool::NewHome();  // the object and the parts made after it lie together
    auto object = std::unique_ptr<GameObject>(new GameObject(name, rect));
    GameObject& ref = *object;
    ref._inert = parent && parent->_inert;
    Own(std::move(object));
    if (!ref._inert) Register(&ref.transform());  // a template's parts are called for no hook
    ref._parent = parent;
    (parent ? parent->_children : _roots).Append(&ref);
    return ref;
}

GameObject& World::CreateTemplateObject(const std::string& name, bool rect) {
    // Owned by the world like any object, listed among no roots.
    PartPool::NewHome();
    auto object = std::unique_ptr<GameObject>(new GameObject(name, rect));
    GameObject& ref = *object;
    ref._inert = true;
    Own(std::move(object));
    std::erase_if(_templates, [](const Ref<GameObject>& t) { return !t; });
    _templates.emplace_back(&ref);
    return ref;
}

void World::DestroyTemplate(GameObject* top) {
    if (top && top->_inert) DestroyTree(top);
}

void World::Register(Component* component) {
    component->_world = this;
    component->_order = ++_nextOrder;
    _hooks.Add(component);
}
void World::Unregister(Component* component) {
    _hooks.Remove(component);
    if (component->_startQueued) Unqueue(component);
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
    QueueStart(c);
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
        if (!o || o->_inert || !o->activeInHierarchy()) continue;
        for (size_t i = 0; i < o->_components.size(); ++i) AwakeAndEnable(o->_components[i].get());
    }
}

template <class Fn>
void World::ForEachActive(Hook hook, Fn&& fn) {
    _hooks.ForEach(hook, [&](Component* c) {
        if (!c->_started || !c->_enableCalled) return;
        Guarded([&] { fn(c); });
    });
}

void World::SendPostRender(const GameObject& object) {
    if (!object.activeInHierarchy()) return;
    // Usually one component of a camera's object draws; the list is taken first, as a hook may change it.
    std::vector<Ref<Component>> called;
    for (const auto& owned : object.components())
        if (owned->_hooks & HookBit(Hook::PostRender)) called.emplace_back(owned.get());
    for (const Ref<Component>& ref : called) {
        Component* c = ref.get();
        if (!c || !c->_started || !c->_enableCalled) continue;
        Guarded([&] { c->OnPostRender(); });
    }
}

// Components are mostly enabled in the order they were registered: queuing is then an append.
void World::QueueStart(Component* c) {
    if (c->_started || c->_startQueued) return;
    c->_startQueued = true;
    PendingStart pending{c->_order, c};
    auto at = _pendingStarts.empty() || _pendingStarts.back().order < c->_order
                  ? _pendingStarts.end()
                  : std::upper_bound(_pendingStarts.begin(), _pendingStarts.end(), pending, kEarlier);
    size_t index = static_cast<size_t>(at - _pendingStarts.begin());
    _pendingStarts.insert(at, pending);
    if (_inStartPass && index <= _startCursor) ++_startCursor;  // before the pass's place: waits a frame
}

void World::Unqueue(Component* c) {
    PendingStart key{c->_order, nullptr};
    auto it = std::lower_bound(_pendingStarts.begin(), _pendingStarts.end(), key, kEarlier);
    if (it != _pendingStarts.end() && it->order == c->_order) it->component = nullptr;
    c->_startQueued = false;
}

// Starts enabled components in registration order, as one pass over all of them would: one enabled during
// the pass starts in it if its turn has not yet come, else in the next frame's pass.
void World::RunPendingStarts() {
    if (_pendingStarts.empty()) return;
    _inStartPass = true;
    for (_startCursor = 0; _startCursor < _pendingStarts.size(); ++_startCursor) {
        Component* c = std::exchange(_pendingStarts[_startCursor].component, nullptr);
        if (!c) continue;
        c->_startQueued = false;
        if (c->_started || !c->_enableCalled) continue;  // disabled meanwhile: queued again when enabled
        c->_started = true;
        Guarded([&] { c->Start(); });
    }
    _inStartPass = false;
    std::erase_if(_pendingStarts, [](const PendingStart& p) { return p.component == nullptr; });
}

void World::Step(double dt) {
    ++frameCount;
    unscaledTime += dt;
    unscaledDeltaTime = dt;
    deltaTime = dt * timeScale;
    time += deltaTime;

    RunPendingStarts();
    _fixedAccumulator += deltaTime;
    int steps = 0;
    while (_fixedAccumulator >= FixedDeltaTime && steps < 16) {
        _fixedAccumulator -= FixedDeltaTime;
        ++steps;
        ForEachActive(Hook::FixedUpdate, [](Component* c) { c->FixedUpdate(); });
        _tasks.RunFixedStep();
    }
    if (steps == 16) _fixedAccumulator = 0;  // a long stall does not replay every missed step
    ForEachActive(Hook::EarlyUpdate, [](Component* c) { c->EarlyUpdate(); });
    ForEachActive(Hook::Update, [](Component* c) { c->Update(); });
    _tasks.RunTaskPhase(_taskBudget);
    ForEachActive(Hook::LateUpdate, [](Component* c) { c->LateUpdate(); });
    if (canvasUpdate) canvasUpdate();
    RunGuiPass();
    _tasks.RunEndOfFrame();
    ProcessDestroyQueue();
    // Close the holes destroyed components left, once per frame, in lists they have made at least half holes.
    _hooks.Compact();
}

// Only while an active component has OnGUI: opening the pass costs the driver a frame of its own.
void World::RunGuiPass() {
    if (!GuiPass::Installed()) return;
    bool began = false;
    ForEachActive(Hook::GUI, [&](Component* c) {
        if (!began) GuiPass::Begin(unscaledDeltaTime);
        began = true;
        c->OnGUI();
    });
    if (began) {
        GuiPass::End();
    } else {
        GuiPass::Idle();
    }
}

void World::SendFocus(bool hasFocus) {
    ForEachActive(Hook::ApplicationFocus, [&](Component* c) { c->OnApplicationFocus(hasFocus); });
}
void World::SendPause(bool paused) {
    ForEachActive(Hook::ApplicationPause, [&](Component* c) { c->OnApplicationPause(paused); });
}
void World::SendQuit() {
    ForEachActive(Hook::ApplicationQuit, [](Component* c) { c->OnApplicationQuit(); });
}

void World::RequestDestroy(Object* object) {
    object->_destroyRequested = true;
    object->_queueSlot = static_cast<uint32_t>(_destroyQueue.size());
    if (_destroyQueue.size() == _destroyQueue.capacity()) [[unlikely]]
        GrowDestroyQueue();
    _destroyQueue.push_back(object);
}

// Out of the request's path, which then saves no registers.
void World::GrowDestroyQueue() {
    _destroyQueue.reserve(std::max<size_t>(64, 2 * _destroyQueue.capacity()));
}

void World::Unqueue(Object* object) {
    uint32_t slot = std::exchange(object->_queueSlot, Object::kNotQueued);
    if (slot < _destroyQueue.size() && _destroyQueue[slot] == object) _destroyQueue[slot] = nullptr;
}

// In request order; objects queued by the hooks of those destroyed join the end and go in the same pass.
void World::ProcessDestroyQueue() {
    // Object i + kPrefetchDistance[s] gets stage s while object i is torn down: an object's memory is asked
    // for well ahead, and each later stage reads what an earlier one brought in.
    static constexpr size_t kPrefetchDistance[kPrefetchStages] = {16, 12, 8, 4, 2};
    for (size_t i = 0; i < _destroyQueue.size(); ++i) {
        for (int s = 0; s < kPrefetchStages; ++s) {
            size_t ahead = i + kPrefetchDistance[s];
            if (ahead < _destroyQueue.size()) PrefetchTeardown(_destroyQueue[ahead], s);
        }
        Object* o = std::exchange(_destroyQueue[i], nullptr);
        if (!o) continue;
        o->_queueSlot = Object::kNotQueued;
        Destroy(o);  // asked for above, a few objects ago
    }
    _destroyQueue.clear();
}

void World::DestroyNow(Object* object) {
    PrefetchTeardownNow(object);
    Destroy(object);
}

void World::Destroy(Object* object) {
    object->_destroyRequested = true;
    if (object->_isGameObject)
        DestroyTree(static_cast<GameObject*>(object));
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponent(c);
}

// Runs a component's destruction hooks and takes it out of the frame; the caller frees it.
void World::TearDown(Component* c) {
    c->_tornDown = true;
    DisableComponent(c);
    if (c->_awoken) Guarded([&] { c->OnDestroy(); });
    _tasks.StopAll(c);
    Unregister(c);
}

void World::DestroyComponent(Component* c) {
    if (dynamic_cast<Transform*>(c) && &c->gameObject().transform() == c) return;  // only with its object
    if (c->_tornDown) return;  // its destruction is already under way
    TearDown(c);
    auto& list = c->gameObject()._components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void World::DetachFromParent(GameObject* object) {
    if (object->_siblingIndex == GameObject::kNoSibling) return;
    (object->_parent ? object->_parent->_children : _roots).Remove(object);
}

void World::DestroyTree(GameObject* object) {
    if (object->_tearingDown) return;  // a hook of its own teardown asked again
    // Only the Release below frees the object, and a call for it from its hooks returns above: it outlives
    // them without a weak handle to check.
    object->_tearingDown = true;
    object->_destroyRequested = true;
    // Children first, in order; hooks may destroy or add children meanwhile, so look again until none is
    // left. A child whose own teardown is under way further up the stack is let go of: it ends without this
    // parent.
    while (!object->_children.Empty()) {
        for (const Ref<GameObject>& ref : Snapshot(object->children())) {
            GameObject* child = ref.get();
            if (!child || child->_parent != object) continue;
            if (child->_tearingDown) {
                DetachFromParent(child);
                child->_parent = nullptr;
            } else {
                DestroyTree(child);
            }
        }
    }
    // Last component first; hooks may destroy or add components, so look again each time.
    auto& list = object->_components;
    for (;;) {
        auto it = std::find_if(list.rbegin(), list.rend(), [](auto& c) { return !c->_tornDown; });
        if (it == list.rend()) break;
        TearDown(it->get());
    }
    DetachFromParent(object);
    Release(object);
}

// Frees an object whose teardown ran; its slot in the owning list waits for the next object.
void World::Release(GameObject* object) {
    size_t slot = object->_worldSlot;
    std::unique_ptr<GameObject> owned = std::move(_objects[slot]);
    _freeSlots.push_back(slot);
    owned.reset();  // outside the list: destructors that create objects find it consistent
}

void World::DestroyAllRoots(bool clearingScene) {
    for (bool again = true; again;) {
        again = false;
        for (const Ref<GameObject>& ref : Snapshot(roots())) {
            GameObject* root = ref.get();
            if (!root || root->_parent || root->_tearingDown || (clearingScene && root->survivesSceneLoad()))
                continue;
            DestroyTree(root);
            again = !clearingScene;  // the world's end also takes roots its hooks created meanwhile
        }
    }
}

void World::ClearScene() {
    DestroyAllRoots(true);
}

}  // namespace Engine
