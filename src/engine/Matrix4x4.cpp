// Matrix products, inverse and the placement and projection matrices.
#include "engine/Matrix4x4.h"

#include <cmath>
#include <numbers>

namespace Engine {

// Builds 4x4 matrices and applies them to column vectors, so in a * b the right factor acts first.
// A default-constructed matrix is the identity, and the builders fill in only the entries that
// differ from it; the perspective matrix starts from zero instead. The determinant and the inverse
// share one set of 2x2 minors held in double, and results narrow to float at the end.
Matrix4x4 Matrix4x4::zero() {
    Matrix4x4 z;
    for (auto& row : z.m)
        for (float& v : row) v = 0;
    return z;
}

// Gives the product T * R * S written out: each column of the rotation is multiplied by one scale
// component, and the bottom row stays 0 0 0 1 from the identity. The formula takes q to be of unit
// length and does not normalize it. A quarter turn about z (z = w = 0.7071) gives m[1][0] = 1 and
// m[0][0] = 0, so +x turns to +y.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4x4 r;
    r.m[0][0] = (1 - 2 * (y * y + z * z)) * s.x;
    r.m[0][1] = 2 * (x * y - w * z) * s.y;
    r.m[0][2] = 2 * (x * z + w * y) * s.z;
    r.m[1][0] = 2 * (x * y + w * z) * s.x;
    r.m[1][1] = (1 - 2 * (x * x + z * z)) * s.y;
    r.m[1][2] = 2 * (y * z - w * x) * s.z;
    r.m[2][0] = 2 * (x * z - w * y) * s.x;
    r.m[2][1] = 2 * (y * z + w * x) * s.y;
    r.m[2][2] = (1 - 2 * (x * x + y * y)) * s.z;
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

// Each axis is scaled to length 2 and then shifted to centre on 0: with l = 0 and r = 800, x = 0
// lands on -1 and x = 800 on 1. Opposite planes must differ, or the divisions have a zero divisor.
Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
    Matrix4x4 p;
    p.m[0][0] = 2 / (r - l);
    p.m[1][1] = 2 / (t - b);
    p.m[2][2] = -2 / (f - n);
    p.m[0][3] = -(r + l) / (r - l);
    p.m[1][3] = -(t + b) / (t - b);
    p.m[2][3] = -(f + n) / (f - n);
    return p;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float n, float f) {
    // Dividing by 360 rather than 180 converts degrees to radians and halves the angle in one
    // step: 90 degrees gives tan(45 degrees) = 1, so cot = 1.
    float cot = 1 / std::tan(fov * std::numbers::pi_v<float> / 360.0f);
    // Starting from zero matters here: m[3][3] must be 0, so that w comes from the -1 below as -z
    // alone.
    Matrix4x4 p = zero();
    p.m[0][0] = cot / aspect;
    p.m[1][1] = cot;
    p.m[2][2] = (f + n) / (n - f);
    // With n = 1 and f = 3 the two depth terms are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3
    // gives 3 / 3 = 1.
    p.m[2][3] = 2 * f * n / (n - f);
    p.m[3][2] = -1;
    return p;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r = zero();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[i][k] * o.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    float in[4] = {v.x, v.y, v.z, v.w}, out[4];
    for (int i = 0; i < 4; ++i)
        out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2] + m[i][3] * in[3];
    return {out[0], out[1], out[2], out[3]};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
    // A w of 0 has no finite point, so the result collapses to the origin instead of dividing by
    // zero.
    float w = r.w == 0 ? 0 : 1 / r.w;
    return {r.x * w, r.y * w, r.z * w};
}

// Ignores the bottom row, so it matches MultiplyPoint only while that row is 0 0 0 1; a
// perspective matrix needs the divide.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// Leaves out column 3, so translation does not move a direction, while scale still changes its
// length.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t.m[i][j] = m[j][i];
    return t;
}

namespace {
// The 2x2 minors of the lower and upper halves, shared by the determinant and the inverse.
struct Minors {
    // s holds the minors of rows 0 and 1, c those of rows 2 and 3, both by column pair in the
    // order 01, 02, 03, 12, 13, 23. Casting one factor makes each product double, which holds the
    // product of two floats without rounding.
    double s[6], c[6];
    explicit Minors(const float (&a)[4][4]) {
        s[0] = double(a[0][0]) * a[1][1] - double(a[1][0]) * a[0][1];
        s[1] = double(a[0][0]) * a[1][2] - double(a[1][0]) * a[0][2];
        s[2] = double(a[0][0]) * a[1][3] - double(a[1][0]) * a[0][3];
        s[3] = double(a[0][1]) * a[1][2] - double(a[1][1]) * a[0][2];
        s[4] = double(a[0][1]) * a[1][3] - double(a[1][1]) * a[0][3];
        s[5] = double(a[0][2]) * a[1][3] - double(a[1][2]) * a[0][3];
        c[5] = double(a[2][2]) * a[3][3] - double(a[3][2]) * a[2][3];
        c[4] = double(a[2][1]) * a[3][3] - double(a[3][1]) * a[2][3];
        c[3] = double(a[2][1]) * a[3][2] - double(a[3][1]) * a[2][2];
        c[2] = double(a[2][0]) * a[3][3] - double(a[3][0]) * a[2][3];
        c[1] = double(a[2][0]) * a[3][2] - double(a[3][0]) * a[2][2];
        c[0] = double(a[2][0]) * a[3][1] - double(a[3][0]) * a[2][1];
    }
    double det() const {
        // Laplace expansion over the top two rows: each s meets the c of the two other columns,
        // hence indices that add up to 5. For a scale of 2, 3, 4 only s[0] * c[5] = 6 * 4 = 24
        // remains.
        return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
    }
};
}  // namespace

float Matrix4x4::determinant() const {
    return static_cast<float>(Minors(m).det());
}

Matrix4x4 Matrix4x4::inverse() const {
    Minors n(m);
    double det = n.det();
    // The test is for exactly zero, so a nearly singular matrix is still inverted, with large
    // entries. Infinite or NaN input also ends here.
    if (det == 0 || !std::isfinite(det)) return zero();
    double k = 1 / det;
    const auto& a = m;
    const double* s = n.s;
    const double* c = n.c;
    double r[4][4];
    // The adjugate divided by the determinant: result columns 0 and 1 use the lower minors c,
    // columns 2 and 3 the upper minors s. The signs alternate like a chessboard, so an edit to one
    // term has to keep that pattern.
    r[0][0] = (a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3]) * k;
    r[0][1] = (-a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3]) * k;
    r[0][2] = (a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3]) * k;
    r[0][3] = (-a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3]) * k;
    r[1][0] = (-a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1]) * k;
    r[1][1] = (a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1]) * k;
    r[1][2] = (-a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1]) * k;
    r[1][3] = (a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1]) * k;
    r[2][0] = (a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0]) * k;
    r[2][1] = (-a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0]) * k;
    r[2][2] = (a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0]) * k;
    r[2][3] = (-a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0]) * k;
    r[3][0] = (-a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0]) * k;
    r[3][1] = (a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0]) * k;
    r[3][2] = (-a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0]) * k;
    r[3][3] = (a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0]) * k;
    Matrix4x4 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.m[i][j] = static_cast<float>(r[i][j]);
    return out;
}

}  // namespace Engine
