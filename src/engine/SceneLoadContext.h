// What a component's Deserialize reads its fields with: typed values and references to objects by path.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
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

private:
    // The exact object a copy's "#..." text names (a component for "#n:c"), else null.
    Object* ResolveToken(const std::string& path) const;

    GameObject* _templateRoot;
    const std::vector<Ref<Object>>* _externals = nullptr;
    const std::vector<GameObject*>* _created = nullptr;
};

// Finds an object below the roots by a path of names ("HotFixCanvas/HotFixUI"), inactive ones too.
GameObject* FindByPath(const std::string& path);

}  // namespace Engine
