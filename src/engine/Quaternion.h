// Rotations as unit quaternions, and their angles view (degrees: about z, then x, then y).
#pragma once

#include "engine/Math.h"

namespace Engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    bool operator==(const Quaternion&) const = default;

    static Quaternion identity() { return {0, 0, 0, 1}; }
    // The rotation by z degrees about z, then x about x, then y about y.
    static Quaternion Euler(Vector3 degrees);
    static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // The rotation whose forward (z) is `forward` and whose up lies in the plane of forward and `upwards`.
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up());
    static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    // The angles that Euler turns back into this rotation, each in [0, 360).
    Vector3 eulerAngles() const;
    // Length 1 (a zero quaternion becomes the identity).
    Quaternion normalized() const;

    // q * r: r first, then q.
    Quaternion operator*(Quaternion r) const {
        return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
                w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - x * r.x - y * r.y - z * r.z};
    }
    // Turns a vector.
    Vector3 operator*(Vector3 v) const {
        Vector3 t{2 * (y * v.z - z * v.y), 2 * (z * v.x - x * v.z), 2 * (x * v.y - y * v.x)};
        return {v.x + w * t.x + y * t.z - z * t.y, v.y + w * t.y + z * t.x - x * t.z,
                v.z + w * t.z + x * t.y - y * t.x};
    }
};

}  // namespace Engine
