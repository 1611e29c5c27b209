// Materials: their shader and the immediate-mode pass.
#include "engine/Material.h"

#include <nlohmann/json.hpp>

#include "engine/GL.h"
#include "engine/Shader.h"

namespace Engine {
namespace {
// Ties a material to its shader, either given at construction or looked up by name in the JSON
// document on first use. This helper writes the document for a material made from a shader, and
// SetPass goes through shader(), so both kinds draw the same way.
std::string DocumentFor(const Shader* shader) {
    nlohmann::json document = nlohmann::json::object();
    if (shader) document["shader"] = shader->name();
    return document.dump();
}
}  // namespace

// The lookup is marked as done even for a null shader, so shader() returns null without parsing
// the document.
Material::Material(const Shader* shader)
    : Asset(shader ? shader->name() : std::string(), AssetKind::Material, DocumentFor(shader)),
      _shader(shader),
      _shaderLooked(true) {}

const Shader* Material::shader() const {
    if (!_shaderLooked) {
        // Set before the search so that a failed one is remembered too; otherwise passCount and
        // SetPass would parse the document on every call.
        _shaderLooked = true;
        const nlohmann::json document = json();
        auto it = document.is_object() ? document.find("shader") : document.end();
        if (it != document.end() && it->is_string()) _shader = Shader::Find(it->get<std::string>());
    }
    return _shader;
}

bool Material::SetPass(int pass) const {
    const Shader* s = shader();
    if (!s || pass != 0) return false;
    GL::SetPass(s);
    return true;
}

}  // namespace Engine
