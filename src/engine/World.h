// The world: owns every scene object, runs the frame in its fixed order, and hosts the task scheduler.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ComponentHooks.h"
#include "engine/HookLists.h"
#include "engine/Ref.h"
#include "engine/SiblingList.h"
#include "engine/TaskScheduler.h"

namespace Engine {

class Object;
class GameObject;
class Component;

class World {
public:
    World();  // becomes the current world
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current() { return *s_current; }
    static bool HasCurrent() { return s_current != nullptr; }

    // Under a template object (GameObject::inert) the new object is a part of that template.
    GameObject& CreateObject(const std::string& name, GameObject* parent, bool rect);
    // The top object of a new template: outside the scene, its components called for no hook.
    GameObject& CreateTemplateObject(const std::string& name, bool rect);
    // Destroys a template's tree (its asset's release); Destroy refuses template objects.
    void DestroyTemplate(GameObject* top);
    // The root objects in order; never holds a destroyed one.
    const std::vector<GameObject*>& roots() const { return _roots.Items(); }
    // Entries the root list holds, holes of destroyed roots included (tests, diagnostics).
    size_t rootSlots() const { return _roots.slots(); }

    // Runs one frame: pending starts, fixed steps, early updates (input), updates, resumed tasks, after-frame
    // updates, the canvases' layout, the immediate-mode interface pass (OnGUI), end of frame (end-of-frame
    // tasks, then pending destruction).
    void Step(double deltaTime);
    void SendFocus(bool hasFocus);
    void SendPause(bool paused);
    void SendQuit();

    void RequestDestroy(Object* object);
    // Takes an object destroyed before its turn out of the queue of pending destruction.
    void Unqueue(Object* object);
    // Destroys at once. Its parts are asked for first, level by level (all components together, then all
    // their tasks), so their cache misses overlap instead of coming one after another as the teardown reaches
    // them.
    void DestroyNow(Object* object);
    // Destroys every root object that does not survive a scene load (before a new scene is loaded).
    void ClearScene();

    // While loading a scene, creation hooks wait until every object and field exists.
    void BeginLoading() { ++_loading; }
    void EndLoading(const std::vector<GameObject*>& created);
    bool loading() const { return _loading > 0; }

    TaskScheduler& Tasks() { return _tasks; }
    // Runs every frame after the after-frame updates and before the end of frame: the interface lays out
    // here, so what is drawn after the frame is laid out. Set by the interface when it is first used.
    std::function<void()> canvasUpdate;
    // Seconds the task phase may wait for outside completions in one frame.
    void SetTaskBudget(double seconds) { _taskBudget = seconds; }

    // Time, advanced by Step.
    double time = 0;
    double unscaledTime = 0;
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double timeScale = 1;
    int64_t frameCount = 0;
    static constexpr double FixedDeltaTime = 0.02;

    // Component registration for the hooks the frame calls, each pass in registration order. A component is
    // called only for the hooks its class overrides; registering and unregistering cost O(1).
    void Register(Component* component);
    void Unregister(Component* component);
    void AwakeAndEnable(Component* component);
    void EnableComponent(Component* component);
    void DisableComponent(Component* component);
    // How many components the frame calls for a hook (those whose class overrides it).
    size_t CountCalled(Hook hook) const { return _hooks.Count(hook); }
    // Calls OnPostRender on the object's started, enabled components whose class overrides it, in their
    // order on the object, when the object is active: a renderer calls it for a camera's object right after
    // that camera has rendered. A component added or destroyed meanwhile is called next time.
    static void SendPostRender(const GameObject& cameraObject);

private:
    friend class GameObject;
    // A component waiting for its Start; the list is sorted by registration order. A slot whose component
    // started or left holds null until the pass ends.
    struct PendingStart {
        uint64_t order;
        Component* component;
    };
    void Own(std::unique_ptr<GameObject> object);  // gives it a slot in the owning list
    void Destroy(Object* object);                  // DestroyNow without asking for its memory first
    void DestroyTree(GameObject* object);
    void DestroyComponent(Component* component);
    void TearDown(Component* component);
    void Release(GameObject* object);
    void QueueStart(Component* component);
    void Unqueue(Component* component);
    void RunPendingStarts();
    template <class Fn>
    void ForEachActive(Hook hook, Fn&& fn);
    void ProcessDestroyQueue();
    void RunGuiPass();
    // Asks the processor for the memory the teardown of a queued object reads, one stage of pointers deeper
    // each call (kPrefetchStages in all), so a batch's cache misses overlap instead of waiting in turn.
    static constexpr int kPrefetchStages = 5;
    void PrefetchTeardown(const Object* queued, int stage) const;
    // All stages at once, for one object destroyed now: its whole home first, which needs no pointer read.
    void PrefetchTeardownNow(const Object* object) const;
    void DetachFromParent(GameObject* object);
    // The roots that do not survive scene loads, those in the list when it starts; or at the world's end
    // every root, until none is left.
    void DestroyAllRoots(bool clearingScene);

    SiblingList _roots;
    HookLists _hooks;
    std::vector<PendingStart> _pendingStarts;
    size_t _startCursor = 0;  // during the start pass, the slot being started
    bool _inStartPass = false;
    uint64_t _nextOrder = 0;
    // In request order; null where an object was destroyed before its turn. Cleared, not freed, after each
    // frame: a large teardown frees no large block (which would make the allocator sweep its caches of small
    // blocks) and the next one needs no growing.
    std::vector<Object*> _destroyQueue;
    void GrowDestroyQueue();
    static World* s_current;
    TaskScheduler _tasks;
    // Declared after the lists so it is destroyed before them: its components leave them as they go.
    // Owns every object; each knows its slot. A freed slot is reused by the next object, so freeing one
    // touches no other object.
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<size_t> _freeSlots;
    std::vector<Ref<GameObject>> _templates;  // template tops, destroyed with the world if still there
    double _fixedAccumulator = 0;
    double _taskBudget = 0.004;
    int _loading = 0;
    World* _previous = nullptr;
};

}  // namespace Engine
