// Small value types the scene and interface fields use: vectors, colours, rectangles.
#pragma once

#include <cmath>

namespace Engine {

// Plain value types for positions, directions, colours and rectangles, with arithmetic that
// returns new values and leaves its operands alone. They hold no shared state and can be built
// with braces from their fields in order. Their equality is exact, field by field, so results of
// float arithmetic that differ by rounding compare unequal.
struct Vector2 {
    float x = 0, y = 0;
    bool operator==(const Vector2&) const = default;
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Field by field.
    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        // t is not clamped: from 2 to 6, 0.5 gives 4 and 1.5 gives 8, past the end.
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 zero() { return {0, 0}; }
    static Vector2 one() { return {1, 1}; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vector3&) const = default;
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // The same direction with length 1; the zero vector stays zero.
    Vector3 normalized() const {
        float m = magnitude();
        // The threshold avoids dividing by zero or by a length too small to give a usable
        // direction. (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
        return m > 1e-20f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    // Zero for perpendicular vectors; for unit vectors it is the cosine of the angle between them.
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(Vector3 a, Vector3 b) {
        // Order matters, as swapping the operands flips the sign. Cross(right, up) gives (0, 0,
        // 1), which is forward.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 zero() { return {0, 0, 0}; }
    static Vector3 one() { return {1, 1, 1}; }
    static Vector3 forward() { return {0, 0, 1}; }
    static Vector3 up() { return {0, 1, 0}; }
    static Vector3 right() { return {1, 0, 0}; }
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Vector4&) const = default;
};

// A half line: origin and unit direction.
struct Ray {
    Vector3 origin;
    Vector3 direction;
    // distance is a true length only while direction has length 1; nothing here normalizes it.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Color {
    // A default colour is opaque white, unlike the vectors, which start at zero.
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    // The low edges are inside and the high edges outside, so rectangles that share an edge do not
    // both claim a point on it. With x 0 and width 10, 0 is in and 10 is out. A zero or negative
    // size contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    float xMin() const { return x; }
    float yMin() const { return y; }
    // With a negative width this lies below xMin, as nothing reorders the edges.
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
};

}  // namespace Engine
