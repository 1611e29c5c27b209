// What a component's Deserialize reads its fields with: typed values and references to objects by path.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Quaternion.h"
#include "engine/Ref.h"

namespace Engine {

class SceneLoadContext {
public:
    // `root` is the object a template is instantiated under; paths starting with "./" are resolved from
    // the template's own top object, others from the scene roots (inactive objects included).
    explicit SceneLoadContext(GameObject* templateRoot = nullptr) : _templateRoot(templateRoot) {}
    void SetTemplateRoot(GameObject* root) { _templateRoot = root; }
    // A copy (engine/Instantiate.h): `created` lists the copy's objects, top first, depth first, so "#n"
    // names the n-th; "#ext:k" names the original's outside target k (SceneSaveContext).
    void SetCopy(const std::vector<Ref<Object>>* externals, const std::vector<GameObject*>* created) {
        _externals = externals;
        _created = created;
    }

    GameObject* ResolveObject(const std::string& path) const;
    template <class T>
    T* ResolveComponent(const std::string& path) const {
        if (Object* exact = ResolveToken(path)) {
            if (auto* t = dynamic_cast<T*>(exact)) return t;
            auto* o = dynamic_cast<GameObject*>(exact);
            return o ? o->GetComponent<T>() : nullptr;
        }
        GameObject* o = ResolveObject(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    bool Read(const nlohmann::json& f, const char* key, float& out) const;
    bool Read(const nlohmann::json& f, const char* key, double& out) const;
    bool Read(const nlohmann::json& f, const char* key, int& out) const;
    bool Read(const nlohmann::json& f, const char* key, bool& out) const;
    bool Read(const nlohmann::json& f, const char* key, std::string& out) const;
    bool Read(const nlohmann::json& f, const char* key, Vector2& out) const;
    bool Read(const nlohmann::json& f, const char* key, Vector3& out) const;
    bool Read(const nlohmann::json& f, const char* key, Quaternion& out) const;  // [x, y, z, w]
    bool Read(const nlohmann::json& f, const char* key, Color& out) const;
    bool Read(const nlohmann::json& f, const char* key, Ref<GameObject>& out) const;
    // A reference read as null (no reference) clears the field.
    template <class T>
    bool ReadComponent(const nlohmann::json& f, const char* key, Ref<T>& out) const {
        if (!f.contains(key) || !(f[key].is_string() || f[key].is_null())) return false;
        out = f[key].is_null() ? nullptr : ResolveComponent<T>(f[key].get<std::string>());
        return true;
    }
    // Assets are named in a copy only ("#ext:k"): the copy refers to the original's asset.
    template <class T>
    bool ReadAsset(const nlohmann::json& f, const char* key, Ref<T>& out) const {
        if (!f.contains(key) || !(f[key].is_string() || f[key].is_null())) return false;
        out = f[key].is_null() ? nullptr : dynamic_cast<T*>(ResolveToken(f[key].get<std::string>()));
        return true;
    }

    // A list of object or component references from an array of paths, null entries for null: the inverse
    // of SceneSaveContext::WriteList. No key leaves `out` as it is; a value that is no array, or an entry
    // that is neither a path nor null, is a SceneError naming `owner` (`ComplexButton on "Panel"`).
    template <class T>
    bool ReadList(const nlohmann::json& f, const char* key, std::vector<Ref<T>>& out,
                  const std::string& owner) const {
        if (!f.contains(key)) return false;
        if (!f[key].is_array()) ListError(owner, key, "is not an array of paths");
        std::vector<Ref<T>> list;
        for (const auto& path : f[key]) {
            if (!path.is_string() && !path.is_null()) ListError(owner, key, "holds a non-path");
            if (path.is_null())
                list.emplace_back(nullptr);
            else if constexpr (std::is_same_v<T, GameObject>)
                list.emplace_back(ResolveObject(path.get<std::string>()));
            else
                list.emplace_back(ResolveComponent<T>(path.get<std::string>()));
        }
        out = std::move(list);
        return true;
    }

private:
    [[noreturn]] static void ListError(const std::string& owner, const char* key, const char* what);
    // The exact object a copy's "#..." text names (a component for "#n:c"), else null.
    Object* ResolveToken(const std::string& path) const;

    GameObject* _templateRoot;
    const std::vector<Ref<Object>>* _externals = nullptr;
    const std::vector<GameObject*>* _created = nullptr;
};

// Finds an object below the roots by a path of names ("HotFixCanvas/HotFixUI"), inactive ones too.
GameObject* FindByPath(const std::string& path);

}  // namespace Engine
