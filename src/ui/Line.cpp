// Line: its settings, the commit that checks and registers it, and its two draw routines.
#include "ui/Line.h"

#include "engine/Debug.h"
#include "engine/GL.h"
#include "ui/DrawLines.h"

namespace Helper {

using Engine::GL;
using Engine::Vector3;

// Holds one line's settings and keeps its registration with DrawLines in step with them. Create
// and each setter that changes something end in Commit, which either hands DrawLines a routine to
// run or logs why not and takes the line out. The routine reads the points and length afresh at
// every run, so it must cope with an array changed since the commit.
const Line::Points& Line::DefaultPoints() {
    static const Points points = std::make_shared<std::vector<Vector3>>(
        std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}});  // shared by every line made without points
    return points;
}

Line::Line(Key, LineType type, Points points, float length)
    : _type(type), _points(std::move(points)), _length(length) {}

std::shared_ptr<Line> Line::Create() {
    // Commit can't be part of the constructor: shared_from_this works only once a shared_ptr owns
    // the line.
    auto line = std::make_shared<Line>(Key{}, LineType::Normal, DefaultPoints(), 1.0f);
    line->Commit();
    return line;
}

std::shared_ptr<Line> Line::Create(LineType type, Points points, float length) {
    auto line = std::make_shared<Line>(Key{}, type, std::move(points), length);
    line->Commit();
    return line;
}

void Line::SetType(LineType type) {
    if (type == _type) return;
    _type = type;
    Commit();
}

void Line::SetPoints(Points points) {
    // Compares the arrays' identity, not their contents: an equal array at another address commits
    // again.
    if (points == _points) return;
    _points = std::move(points);
    Commit();
}

void Line::SetLength(float length) {
    if (length == _length) return;
    _length = length;
    Commit();
}

void Line::Clear() {
    // Existing may give null, and then there is no registration to remove; clearing doesn't go
    // through Instance, which needs a line camera.
    if (DrawLines* drawer = DrawLines::Existing()) drawer->Clear(*this);
}

void Line::Commit() {
    _cutLogged = false;
    if (!_points || _points->size() < 2) {
        Engine::Debug::LogError(kTooFewPoints);
        Clear();
        return;
    }
    // A zero length would never move the dash loop forward. Solid lines don't use the length, so
    // any value passes for them.
    if (_type == LineType::Dashed && _length <= 0) {
        Engine::Debug::LogError(kDashLengthNotPositive);
        Clear();
        return;
    }
    // The routine reaches the line through the registration, which keeps it alive.
    if (_type == LineType::Dashed)
        DrawLines::Instance().Draw(shared_from_this(), [this] { DrawDashed(); });
    else
        DrawLines::Instance().Draw(shared_from_this(), [this] { DrawSolid(); });
}

void Line::DrawSolid() {
    if (!_points) return;
    const std::vector<Vector3>& p = *_points;
    // Written as i + 1 < size because size - 1 would wrap to a huge number on an array emptied
    // after the commit.
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        GL::Vertex(p[i]);
        GL::Vertex(p[i + 1]);
    }
}

void Line::DrawDashed() {
    if (!_points) return;
    const std::vector<Vector3>& p = *_points;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const Vector3 a = p[i], b = p[i + 1];
        const Vector3 ab = b - a;
        const float whole = ab.magnitude();
        // Two equal points have no direction; the zero vector avoids a division by zero, and the
        // segment emits just its two ends.
        _dir = whole > 0 ? ab * (1 / whole) : Vector3{0, 0, 0};
        _cur = a;
        GL::Vertex(_cur);
        size_t emitted = 1;
        _next = _cur + _dir * _length;
        // A segment of 1 with length 0.4 emits 0, 0.4, 0.8 and then its end, 1: dashes from 0 to
        // 0.4 and from 0.8 to 1.
        while ((_next - a).magnitude() < whole) {
            if (emitted + 1 >= kMaxDashedSegmentVertices) {  // room is kept for b
                if (!_cutLogged)
                    Engine::Debug::LogError("Dashed line: a segment would draw more than " +
                                            std::to_string(kMaxDashedSegmentVertices) +
                                            " vertices in one frame; its dashes are cut short");
                _cutLogged = true;
                break;
            }
            GL::Vertex(_next);
            ++emitted;
            _cur = _next;
            _next = _cur + _dir * _length;
        }
        GL::Vertex(b);
    }
}

}  // namespace Helper
