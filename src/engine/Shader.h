// Shaders by name: the engine's built-in ones, which say how a material's pass draws.
#pragma once

#include <string>

namespace Engine {

class Shader {
public:
    // The built-in shader of that name, or null. "Helper/DrawLines" draws immediate-mode lines (engine/GL.h)
    // in the flat colour of their vertices, unlit and untextured.
    static const Shader* Find(const std::string& name);

    const std::string& name() const { return _name; }
    bool drawsFlatLines() const { return _flatLines; }

    Shader(std::string name, bool flatLines) : _name(std::move(name)), _flatLines(flatLines) {}

private:
    std::string _name;
    bool _flatLines;
};

}  // namespace Engine
