// A material: a shader and its document (a packed material's JSON, whose "shader" names it), and the pass
// that immediate-mode drawing uses.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Asset.h"

namespace Engine {

class Shader;

// How an object made at run time is kept out of sight and out of saved scenes; bits.
enum class HideFlags : uint8_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 4 | 16 | 32,
    HideAndDontSave = 1 | 4 | 8 | 16 | 32
};

class Material : public Asset {
public:
    // A packed material: `json` is its document as the bundle holds it.
    Material(std::string name, std::string json)
        : Asset(std::move(name), AssetKind::Material, std::move(json)) {}
    // A material made at run time from a shader (null: a material that draws nothing).
    explicit Material(const Shader* shader);

    // The shader: the one it was made from, or the built-in one its document's "shader" names (null when
    // it names none or one the engine lacks).
    const Shader* shader() const;
    // Activates pass `pass` for the immediate-mode drawing that follows (engine/GL.h). False, and nothing
    // activated, when the material has no shader or no such pass (a built-in shader has one pass, 0).
    bool SetPass(int pass) const;
    int passCount() const { return shader() ? 1 : 0; }

    HideFlags hideFlags = HideFlags::None;

private:
    mutable const Shader* _shader = nullptr;
    mutable bool _shaderLooked = false;
};

}  // namespace Engine
