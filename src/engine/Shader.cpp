// The built-in shaders.
#include "engine/Shader.h"

#include <array>

namespace Engine {

// Looks up a built-in shader by exact name; the static array keeps returned pointers valid between
// calls.
const Shader* Shader::Find(const std::string& name) {
    static const std::array<Shader, 1> builtIn{Shader("Helper/DrawLines", true)};
    for (const Shader& shader : builtIn)
        if (shader.name() == name) return &shader;
    return nullptr;
}

}  // namespace Engine
