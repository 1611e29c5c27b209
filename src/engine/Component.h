// A component: behaviour attached to one GameObject, called by the frame loop through its lifecycle hooks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/ComponentHooks.h"
#include "engine/Message.h"
#include "engine/Object.h"
#include "engine/Task.h"

namespace Engine {

class GameObject;
class Transform;
class RectTransform;
class SceneLoadContext;
class SceneSaveContext;
class World;
struct TaskEntry;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    const std::string& name() const override;
    void SetName(std::string name) override;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // The class name scripts and scene files use.
    virtual std::string TypeName() const = 0;
    // Whether the component answers to `typeName`: its own class name or that of a base class scripts know
    // (GetComponent("Selectable") finds a Button). A class that others derive from adds its name.
    virtual bool IsA(const std::string& typeName) const { return TypeName() == typeName; }

    // Lifecycle hooks, in the order the frame loop calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    // Runs at the start of the update phase, before every Update: the event system handles the input here,
    // so a click's listeners run before the frame's other updates.
    virtual void EarlyUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // The immediate-mode interface pass (engine/render/Gui.h), after the canvases, every frame while a
    // component that has it is active.
    virtual void OnGUI() {}
    // On the components of a camera's object, right after that camera has rendered a frame: immediate-mode
    // drawing (engine/GL.h) here is projected through that camera into the frame.
    virtual void OnPostRender() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

    // Interface geometry hooks: told when the object's rectangle changed size (not while a document loads);
    // and, on a root object, a chance to place the root's rectangle itself before anyone measures it (a
    // canvas covers the screen).
    virtual void OnRectTransformDimensionsChange() {}
    virtual void DriveRootRect(RectTransform&) {}

    // Reads the component's fields from a scene or template document.
    virtual void Deserialize(const nlohmann::json& fields, SceneLoadContext& context);
    // Writes the fields Deserialize reads, so that Deserialize of them gives the same state (how
    // Instantiate copies a component). A class with fields overrides both, side by side.
    virtual void Serialize(nlohmann::json& fields, SceneSaveContext& context) const;

    // Resumable tasks hosted by this component; they end when it is destroyed.
    TaskHandle StartCoroutine(Task task);
    void StopAllCoroutines();

    using MessageHandler = std::function<void(const MessageArg&)>;
    const MessageHandler* FindMessageHandler(const std::string& operation) const;

protected:
    Component() = default;
    void RegisterMessage(const std::string& operation, MessageHandler handler);

private:
    friend class GameObject;
    friend class World;
    friend class HookLists;
    friend class TaskScheduler;
    friend class ComponentRegistry;
    static constexpr uint32_t kNoSlot = UINT32_MAX;

    // The flags first: they fill the padding at the end of Object, so a component is two cache lines.
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableCalled = false;  // OnEnable ran and OnDisable has not yet
    bool _startQueued = false;   // waits in the world's pending starts
    bool _tornDown = false;      // its destruction hooks ran or are running
    // The hooks its class overrides; a component made without its type known is called for all of them.
    HookMask _hooks = kAllHooks;
    GameObject* _gameObject = nullptr;
    World* _world = nullptr;  // the world it is registered in
    uint64_t _order = 0;      // registration order, which is the order of every per-frame pass
    std::array<uint32_t, kHookCount> _slots = MakeNoSlots();  // its place in each hook list
    TaskEntry* _firstTask = nullptr;                          // the tasks it hosts, oldest first
    TaskEntry* _lastTask = nullptr;
    // Made by the first RegisterMessage: few components handle messages by name.
    std::unique_ptr<std::map<std::string, MessageHandler>> _messages;

    static constexpr std::array<uint32_t, kHookCount> MakeNoSlots() {
        std::array<uint32_t, kHookCount> slots{};
        slots.fill(kNoSlot);
        return slots;
    }
};

}  // namespace Engine
