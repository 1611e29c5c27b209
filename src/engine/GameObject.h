// A scene object: name, tag, layer, activation, parent and ordered children, and the components it owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/CachedCast.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SiblingList.h"
#include "engine/Transform.h"

namespace Engine {

class GameObject : public Object {
public:
    ~GameObject() override;

    // Creates an object in the current world; `rect` gives it a RectTransform (interface objects). Under a
    // template object it is a part of that template (inert, as below).
    static GameObject& Create(const std::string& name, GameObject* parent = nullptr, bool rect = false);
    // An active object by name anywhere, or by path from a root ("City/Cameras/LineCamera").
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    const std::string& name() const override { return _name; }
    void SetName(std::string name) override { _name = std::move(name); }
    Transform& transform() const { return *_transform; }
    RectTransform* rectTransform() const;
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return _tag == tag; }
    int layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    GameObject* parent() const { return _parent; }
    // The children in order; never holds a destroyed one.
    const std::vector<GameObject*>& children() const { return _children.Items(); }
    void SetParent(GameObject* parent);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    // A part of an object template (engine/ObjectTemplate.h): it lives outside the scene (never found by
    // Find, never destroyed by scene loads), its components run no hook, it cannot be moved into the scene
    // nor destroyed by Destroy; its asset's release destroys it. Instantiate copies it into the scene.
    bool inert() const { return _inert; }

    bool survivesSceneLoad() const { return _survivesSceneLoad; }
    void DontDestroyOnLoad() { _survivesSceneLoad = true; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        static_cast<Component&>(ref)._hooks = HooksOf<T>();
        Attach(std::move(component));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = CachedCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = CachedCast<T>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : children())
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    Component* GetComponentByName(const std::string& typeName) const;
    using ComponentList = std::vector<std::unique_ptr<Component>, PartAllocator<std::unique_ptr<Component>>>;
    const ComponentList& components() const { return _components; }

    // Takes ownership of a component made elsewhere (scene loader, registry) and runs its creation hooks.
    Component& Attach(std::unique_ptr<Component> component);

private:
    friend class World;
    friend class SiblingList;
    static constexpr size_t kNoSibling = SIZE_MAX;
    GameObject(std::string name, bool rect);
    void ActivationChanged(bool wasActive);

    // The flags first: they fill the padding at the end of Object.
    bool _activeSelf = true;
    bool _survivesSceneLoad = false;
    bool _inert = false;
    bool _tearingDown = false;  // its destruction is under way
    int _layer = 0;
    std::string _name;
    std::string _tag = "Untagged";
    GameObject* _parent = nullptr;
    size_t _siblingIndex = kNoSibling;  // its index in its parent's children or the world's roots
    size_t _worldSlot = 0;              // its index in the world's owning list
    SiblingList _children;
    ComponentList _components;  // in the part pool, beside the object
    Transform* _transform = nullptr;
};

}  // namespace Engine
