// The immediate-mode line list and where ended lists go.
#include "engine/GL.h"

#include "engine/Debug.h"
#include "engine/Shader.h"

namespace Engine {
namespace {

// Gathers line vertices between Begin and End in one shared State and hands whole pairs to the
// current target. End draws only while a TargetScope is alive and a pass that draws flat lines is
// set; otherwise the list is dropped. The open flag ties the calls together, while the colour
// carries over from list to list and from scope to scope.
struct State {
    GL::Target* target = nullptr;
    const Shader* pass = nullptr;
    bool open = false;
    bool warnedNoPass = false;  // once per target scope
    Color colour{1, 1, 1, 1};
    std::vector<GL::LineVertex> vertices;  // kept between lists, so a settled frame allocates nothing
};

State& Current() {
    static State state;  // main thread only
    return state;
}

}  // namespace

// The initialisers save the outer target and pass before the body overwrites them, so nested
// scopes must end in reverse order.
GL::TargetScope::TargetScope(Target& target) : _previous(Current().target), _previousPass(Current().pass) {
    State& s = Current();
    s.target = &target;
    s.pass = nullptr;
    s.open = false;
    s.warnedNoPass = false;
    s.vertices.clear();
}

GL::TargetScope::~TargetScope() {
    State& s = Current();
    s.target = _previous;
    s.pass = _previousPass;
    // A list the outer scope had open is not brought back: its vertices were cleared when this
    // scope began.
    s.open = false;
    s.vertices.clear();
}

void GL::Begin(int mode) {
    State& s = Current();
    s.vertices.clear();
    // With any other mode the list stays closed, so the Vertex and End calls that follow do
    // nothing.
    s.open = mode == LINES;
    if (!s.open) Debug::LogError("GL.Begin: only LINES lists are drawn, mode " + std::to_string(mode));
}

void GL::Color(const Engine::Color& colour) {
    Current().colour = colour;
}

void GL::Vertex(const Vector3& position) {
    State& s = Current();
    if (s.open) s.vertices.push_back({position, s.colour});
}

void GL::Vertex3(float x, float y, float z) {
    Vertex({x, y, z});
}

void GL::End() {
    State& s = Current();
    if (!s.open) return;
    s.open = false;
    // Clearing the lowest bit rounds down to an even count: 5 vertices give 4.
    const size_t whole = s.vertices.size() & ~size_t{1};  // an odd last vertex has no partner
    if (s.target && whole > 0) {
        if (s.pass && s.pass->drawsFlatLines()) {
            s.target->DrawLines(std::span<const LineVertex>(s.vertices.data(), whole));
        } else if (!s.warnedNoPass) {
            s.warnedNoPass = true;
            Debug::LogError("GL.End: no line pass is active (Material.SetPass), the lines are not drawn");
        }
    }
    s.vertices.clear();
}

void GL::SetPass(const Shader* shader) {
    Current().pass = shader;
}

const Shader* GL::pass() {
    return Current().pass;
}

size_t GL::pendingVertices() {
    return Current().vertices.size();
}

}  // namespace Engine
