// What a component's Serialize writes its fields with: values in the document's forms and references to
// objects, components and assets; SceneLoadContext reads them back.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace Engine {

class SceneSaveContext {
public:
    // `root` is the top of the tree being written (a copy's original): references into it are written
    // relative to it, so a copy's references point at the copy's own objects.
    explicit SceneSaveContext(const GameObject* root = nullptr);

    void Write(nlohmann::json& f, const char* key, float value) const { f[key] = value; }
    void Write(nlohmann::json& f, const char* key, double value) const { f[key] = value; }
    void Write(nlohmann::json& f, const char* key, int value) const { f[key] = value; }
    void Write(nlohmann::json& f, const char* key, bool value) const { f[key] = value; }
    void Write(nlohmann::json& f, const char* key, const std::string& value) const { f[key] = value; }
    void Write(nlohmann::json& f, const char* key, Vector2 value) const;
    void Write(nlohmann::json& f, const char* key, Vector3 value) const;
    void Write(nlohmann::json& f, const char* key, Color value) const;
    void Write(nlohmann::json& f, const char* key, const Ref<GameObject>& ref) {
        f[key] = Reference(ref.get());
    }
    template <class T>
    void WriteComponent(nlohmann::json& f, const char* key, const Ref<T>& ref) {
        f[key] = Reference(ref);
    }
    template <class T>
    void WriteAsset(nlohmann::json& f, const char* key, const Ref<T>& ref) {
        f[key] = External(ref.get());
    }
    // A list of object or component references, null for an entry that reads as destroyed.
    template <class T>
    void WriteList(nlohmann::json& f, const char* key, const std::vector<Ref<T>>& list) {
        nlohmann::json entries = nlohmann::json::array();
        for (const Ref<T>& ref : list) entries.push_back(Reference(ref));
        f[key] = std::move(entries);
    }
    template <class T>
    nlohmann::json Reference(const Ref<T>& ref) {
        T* target = ref.get();
        if constexpr (std::is_base_of_v<GameObject, T>)
            return Reference(static_cast<const GameObject*>(target));
        else
            return Reference(target, target && target->gameObject().template GetComponent<T>() == target);
    }

    // How a reference is written: null for none; "./path" for an object inside the tree ("." for its top)
    // when the path names it (no earlier namesake on the way), else "#n" (its place in the tree, top
    // first, depth first); "#ext:k" for anything outside the tree, which is kept in externals() so the
    // copy refers to that same object. A component is its object's reference when it is the first of its
    // type there (`firstOfItsType`), else "#n:c" (c: its index among the object's components).
    nlohmann::json Reference(const GameObject* target);
    nlohmann::json Reference(const Component* target, bool firstOfItsType);
    nlohmann::json External(const Object* target);
    const std::vector<Ref<Object>>& externals() const { return _externals; }

private:
    int IndexInTree(const GameObject* target) const;  // -1 outside the tree

    const GameObject* _root;
    std::unordered_map<const GameObject*, int> _tree;  // each object's place: top first, depth first
    std::vector<Ref<Object>> _externals;
};

}  // namespace Engine
