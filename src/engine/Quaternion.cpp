// Quaternion construction from angles, axes and directions, and the angles of a rotation.
#include "engine/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {
namespace {

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    return d >= 360.0f ? 0.0f : d;  // fmod of -tiny + 360 rounds up to 360
}

}  // namespace

Quaternion Quaternion::Euler(Vector3 e) {
    // Same formula as the script face's Engine.Quaternion.Euler, so both agree bit for bit in intent.
    double hx = e.x * kRadians * 0.5, hy = e.y * kRadians * 0.5, hz = e.z * kRadians * 0.5;
    double sx = std::sin(hx), cx = std::cos(hx), sy = std::sin(hy), cy = std::cos(hy), sz = std::sin(hz),
           cz = std::cos(hz);
    return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    if (n == Vector3::zero()) return identity();
    double half = degrees * kRadians * 0.5;
    float s = static_cast<float>(std::sin(half));
    return {n.x * s, n.y * s, n.z * s, static_cast<float>(std::cos(half))};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
    Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    Vector3 r = Vector3::Cross(upwards, f).normalized();
    if (r == Vector3::zero()) {
        // Up parallel to forward: any right angle to forward will do.
        r = Vector3::Cross(std::abs(f.y) < 0.9f ? Vector3::up() : Vector3::right(), f).normalized();
    }
    Vector3 u = Vector3::Cross(f, r);
    // The rotation matrix with columns r, u, f, turned into a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(m > 1e-20f)) return identity();
    return {x / m, y / m, z / m, w / m};
}

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = normalized();
    // Rows of the rotation matrix R = Ry * Rx * Rz that the angles are read from.
    double r12 = 2.0 * (q.y * q.z - q.w * q.x);
    double sinX = std::clamp(-r12, -1.0, 1.0);
    double ex = std::asin(sinX), ey, ez;
    if (std::abs(sinX) < 0.9999995) {
        double r02 = 2.0 * (q.x * q.z + q.w * q.y), r22 = 1.0 - 2.0 * (q.x * q.x + q.y * q.y);
        double r10 = 2.0 * (q.x * q.y + q.w * q.z), r11 = 1.0 - 2.0 * (q.x * q.x + q.z * q.z);
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Looking straight up or down: z and y turn about the same axis; put it all into y.
        double r00 = 1.0 - 2.0 * (q.y * q.y + q.z * q.z), r20 = 2.0 * (q.x * q.z - q.w * q.y);
        ey = std::atan2(-r20, r00);
        ez = 0;
    }
    return {Wrap360(static_cast<float>(ex * kDegrees)), Wrap360(static_cast<float>(ey * kDegrees)),
            Wrap360(static_cast<float>(ez * kDegrees))};
}

}  // namespace Engine
