// Immediate-mode drawing: lists of separate line segments in world space, drawn by whoever renders.
#pragma once

#include <span>
#include <vector>

#include "engine/Math.h"

namespace Engine {

class Shader;

// Begin a list, set a colour, give world vertices (taken two at a time as separate segments), end it. The
// list is drawn at End, through the camera whose post-render hooks (Component::OnPostRender) are running,
// with the pass a material activated last (Material::SetPass); outside a camera's post-render nothing is
// drawn. An odd last vertex has no partner and is not drawn. Main thread only.
class GL {
public:
    static constexpr int LINES = 1;

    struct LineVertex {
        Vector3 position;
        Engine::Color color;
    };

    // Where ended lists go: the renderer sets one up while a camera's post-render hooks run.
    class Target {
    public:
        virtual ~Target() = default;
        // `vertices` holds whole pairs, each a segment drawn in the colour of its first vertex.
        virtual void DrawLines(std::span<const LineVertex> vertices) = 0;
    };
    // Makes `target` the destination of ended lists for its lifetime, starting with no pass active and no
    // open list; the one set before comes back after.
    class TargetScope {
    public:
        explicit TargetScope(Target& target);
        ~TargetScope();
        TargetScope(const TargetScope&) = delete;
        TargetScope& operator=(const TargetScope&) = delete;

    private:
        Target* _previous;
        const Shader* _previousPass;
    };

    // Starts a list (an open one is dropped); `mode` other than LINES is refused with an error.
    static void Begin(int mode);
    // The colour of the vertices that follow (white at first).
    static void Color(const Engine::Color& colour);
    static void Vertex(const Vector3& position);
    static void Vertex3(float x, float y, float z);
    // Ends the list and draws it.
    static void End();

    // The shader whose pass draws the next lists; set by Material::SetPass. A pass of a shader that does not
    // draw lines, or none, draws nothing (and says so once per camera).
    static void SetPass(const Shader* shader);
    static const Shader* pass();
    // Vertices given since Begin (the list being built).
    static size_t pendingVertices();
};

}  // namespace Engine
