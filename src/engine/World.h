// The world: owns every scene object, runs the frame in its fixed order, and hosts the task scheduler.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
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

    static World& Current();
    static bool HasCurrent();

    GameObject& CreateObject(const std::string& name, GameObject* parent, bool rect);
    const std::vector<GameObject*>& roots() const { return _roots; }

    // Runs one frame: pending starts, fixed steps, updates, resumed tasks, after-frame updates, end of
    // frame (end-of-frame tasks, then pending destruction).
    void Step(double deltaTime);
    void SendFocus(bool hasFocus);
    void SendPause(bool paused);
    void SendQuit();

    void RequestDestroy(Object* object);
    void DestroyNow(Object* object);
    // Destroys every root object that does not survive a scene load (before a new scene is loaded).
    void ClearScene();

    // While loading a scene, creation hooks wait until every object and field exists.
    void BeginLoading() { ++_loading; }
    void EndLoading(const std::vector<GameObject*>& created);
    bool loading() const { return _loading > 0; }

    TaskScheduler& Tasks() { return _tasks; }
    // Seconds the task phase may wait for outside completions in one frame.
    void SetTaskBudget(double seconds) { _taskBudget = seconds; }

    // Time, advanced by Step.
    double time = 0;
    double unscaledTime = 0;
    double deltaTime = 0;
    double timeScale = 1;
    int64_t frameCount = 0;
    static constexpr double FixedDeltaTime = 0.02;

    // Component registration for per-frame calls (kept in creation order).
    void Register(Component* component);
    void Unregister(Component* component);
    void AwakeAndEnable(Component* component);
    void EnableComponent(Component* component);
    void DisableComponent(Component* component);

private:
    friend class GameObject;
    void DestroyTree(GameObject* object);
    void DestroyComponent(Component* component);
    void RunPendingStarts();
    template <class Fn>
    void ForEachActive(Fn&& fn);
    void ProcessDestroyQueue();
    void DetachFromParent(GameObject* object);

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<GameObject*> _roots;
    std::vector<Component*> _components;
    std::vector<Ref<Object>> _destroyQueue;
    TaskScheduler _tasks;
    double _fixedAccumulator = 0;
    double _taskBudget = 0.004;
    int _loading = 0;
    World* _previous = nullptr;
};

}  // namespace Engine
