// A line scripts draw in the game world: one polyline, solid or dashed, drawn every frame by DrawLines
// through the city's line camera.
#pragma once

#include <memory>
#include <vector>

#include "engine/Math.h"

namespace Helper {

enum class LineType : int { Normal = 0, Dashed = 1 };

// Every change of its settings commits it: a line that passes the checks is registered with DrawLines
// (which then keeps it, and draws it until Clear), one that fails them is taken out and logs why. Lines
// are made through Create, as DrawLines holds them by shared ownership. Main thread only.
class Line : public std::enable_shared_from_this<Line> {
public:
    // The points, shared with the caller: changes made inside the same array are drawn from the next frame.
    using Points = std::shared_ptr<std::vector<Engine::Vector3>>;

    // Solid, from (0, 0, 0) to (1, 0, 0), length 1.
    static std::shared_ptr<Line> Create();
    static std::shared_ptr<Line> Create(LineType type, Points points, float length = 0.2f);
    // Each commits, and each throws std::runtime_error when the line should be drawn but the scene has no
    // line camera (DrawLines::Instance).

    // A different type commits; the same one does nothing.
    void SetType(LineType type);
    // A different array commits (null is no points); the same array does nothing.
    void SetPoints(Points points);
    // A different length commits; the same one does nothing.
    void SetLength(float length);
    float GetLength() const { return _length; }
    // Stops drawing it until its next commit.
    void Clear();

    LineType type() const { return _type; }
    const Points& points() const { return _points; }

    // The routines DrawLines runs inside its line list (engine/GL.h): every segment whole; or dashes and
    // gaps of the length alternating from each segment's start, its end emitted last.
    void DrawSolid();
    void DrawDashed();
    // What one dashed segment emits in a frame at most: a dash length tiny against the segment (or a
    // step lost to rounding far from the origin) would otherwise hold the frame. The cut is logged once
    // per line (again after a commit).
    static constexpr size_t kMaxDashedSegmentVertices = 65536;

    static constexpr const char* kTooFewPoints = "Points' length can't less than 2!";
    static constexpr const char* kDashLengthNotPositive = "Length can't less than 0 in dashed mode!";

    struct Key {};  // Create only
    Line(Key, LineType type, Points points, float length);

private:
    void Commit();
    static const Points& DefaultPoints();

    LineType _type;
    Points _points;
    float _length;
    // Scratch of the dashed routine.
    Engine::Vector3 _dir;
    Engine::Vector3 _next;
    Engine::Vector3 _cur;
    bool _cutLogged = false;
};

}  // namespace Helper
