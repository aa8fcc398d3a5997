// Quaternion and matrix operations for the left-handed world.
#include "engine/core/Math.h"

#include <cfloat>

namespace engine {

// Builds and combines rotations as quaternions, and transforms as 4x4 matrices stored as
// m[column][row] and applied to column vectors. In both kinds of product the right operand acts
// first. Euler angles, look directions and vector pairs become quaternions here, trs turns a
// quaternion into matrix columns, and the projections map view space into clip space. Degenerate
// input such as a zero direction or a singular matrix mostly falls back to identity.
bool approximately(float a, float b) {
    // The tolerance grows with the larger magnitude: 1000 and 1000.0005 match (tolerance 0.001),
    // while 0 and 1e-7 do not (tolerance 1e-13). The FLT_MIN term keeps it above zero when both
    // are 0.
    return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_MIN * 8.0f);
}

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    // A quaternion holds half the angle: 90 degrees about (0, 1, 0) gives (0, 0.7071, 0, 0.7071).
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::euler(float x, float y, float z) {
    // Applied to a vector: z first, then x, then y.
    return angleAxis(y, Vector3::up()) * angleAxis(x, Vector3::right()) * angleAxis(z, Vector3::forward());
}

// Hamilton product; it is not commutative, so swapping the operands changes the resulting
// rotation.
Quaternion Quaternion::operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w(q x v) + 2(q x (q x v))
    Vector3 q{x, y, z};
    // Cheaper than building a matrix, but correct only for a unit quaternion. For (0, 0.7071, 0,
    // 0.7071) and v = (0, 0, 1), t is (1.4142, 0, 0) and the result is (1, 0, 0).
    Vector3 t = Vector3::cross(q, v) * 2.0f;
    return v + t * w + Vector3::cross(q, t);
}

Quaternion Quaternion::normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    // Too short to divide by without blowing up, so it counts as no rotation.
    if (n < 1e-12f) return identity();
    return {x / n, y / n, z / n, w / n};
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0) return identity();
    Vector3 r = Vector3::cross(up, f).normalized();
    if (r.sqrMagnitude() == 0) {
        // Forward parallel to up: pick any right axis perpendicular to forward.
        r = Vector3::cross(Vector3::forward(), f).normalized();
        // Reached when forward lies along both up and the world forward axis.
        if (r.sqrMagnitude() == 0) r = Vector3::right();
    }
    // Already unit length, because f and r are perpendicular unit vectors.
    Vector3 u = Vector3::cross(f, r);
    // Rotation matrix columns are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch solves for one component first (s is four times it) and divides the others by s.
    // Testing the trace and the diagonal picks a component well away from zero. Facing (0, 0, -1)
    // with up (0, 1, 0) gives the diagonal -1, 1, -1, so the m11 branch runs with s = 4 and yields
    // (0, 1, 0, 0).
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() == 0 || b.sqrMagnitude() == 0) return identity();
    float d = Vector3::dot(a, b);
    if (d > 0.999999f) return identity();
    // Here the cross product and 1 + d both approach zero, so the general formula below would have
    // no usable axis.
    if (d < -0.999999f) {
        // Opposite: turn half way round any axis perpendicular to `from`.
        Vector3 axis = Vector3::cross(Vector3::right(), a);
        // `from` runs along the x axis, so the first cross product vanished.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::cross(a, b);
    // The cross product has length sin(angle) and w is 1 + cos(angle), which is in the ratio of
    // the half angle. At 90 degrees both are 1 and normalise to 0.7071.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping one makes the blend take the shorter way.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal rotations make sin(th) too small to divide by, so a normalised linear blend
    // stands in.
    if (d > 0.9995f) {
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1. With th at 45 degrees and t = 0.5
    // both are 0.3827 / 0.7071 = 0.541.
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quaternion::angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as equal, so the result lies in 0 to 180 degrees for unit
    // input. The min below keeps rounding above 1 from making acos return NaN.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

namespace {
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // fmod keeps the sign, so -90 becomes 270. A tiny negative such as -1e-6 rounds to exactly 360
    // after the addition, and this brings it back to 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
} // namespace

Vector3 Quaternion::eulerAngles() const {
    // For R = Ry * Rx * Rz, the matrix element m12 (row 1, col 2) = -sin(x).
    Quaternion q = normalized();
    float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    // Within about a quarter of a degree of straight up or down, cos(x) nearly cancels the
    // elements used for y and z, so their atan2 would be mostly noise.
    if (std::fabs(sx) < 0.99999f) {
        ex = std::asin(sx);
        float m02 = 2.0f * (q.x * q.z + q.w * q.y);
        float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        float m10 = 2.0f * (q.x * q.y + q.w * q.z);
        float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: fold z into y.
        ex = sx > 0 ? kPi / 2 : -kPi / 2;
        float m01 = 2.0f * (q.x * q.y - q.w * q.z);
        float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        // Only y - z (looking down, x = 90) or y + z (x = -90) can be recovered: euler(90, 30, 10)
        // comes back as (90, 20, 0).
        ey = std::atan2(sx > 0 ? m01 : -m01, m00);
        ez = 0;
    }
    return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

Matrix4x4 Matrix4x4::trs(Vector3 t, Quaternion r, Vector3 s) {
    Matrix4x4 out;
    // Each column is a scaled axis after rotation, so points are scaled, then rotated, then moved
    // by t in the last column.
    Vector3 c0 = r * Vector3{s.x, 0, 0};
    Vector3 c1 = r * Vector3{0, s.y, 0};
    Vector3 c2 = r * Vector3{0, 0, s.z};
    out.m[0][0] = c0.x;
    out.m[0][1] = c0.y;
    out.m[0][2] = c0.z;
    out.m[0][3] = 0;
    out.m[1][0] = c1.x;
    out.m[1][1] = c1.y;
    out.m[1][2] = c1.z;
    out.m[1][3] = 0;
    out.m[2][0] = c2.x;
    out.m[2][1] = c2.y;
    out.m[2][2] = c2.z;
    out.m[2][3] = 0;
    out.m[3][0] = t.x;
    out.m[3][1] = t.y;
    out.m[3][2] = t.z;
    out.m[3][3] = 1;
    return out;
}

Matrix4x4 Matrix4x4::perspective(float fovYDegrees, float aspect, float n, float f) {
    Matrix4x4 out;
    float t = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    out.m[0][0] = t / aspect;
    out.m[1][1] = t;
    // z in view space is positive forward; clip w = z.
    out.m[2][2] = (f + n) / (f - n);
    out.m[2][3] = 1.0f;
    out.m[3][2] = -2.0f * f * n / (f - n);
    out.m[3][3] = 0.0f;
    return out;
}

Matrix4x4 Matrix4x4::orthographic(float l, float r, float b, float t, float n, float f) {
    Matrix4x4 out;
    // Each axis is scaled and shifted onto -1 to 1: l = 0 and r = 10 give 0.2 and -1, so x = 10
    // lands on 1. Opposite bounds must differ.
    out.m[0][0] = 2.0f / (r - l);
    out.m[1][1] = 2.0f / (t - b);
    out.m[2][2] = 2.0f / (f - n);
    out.m[3][0] = -(r + l) / (r - l);
    out.m[3][1] = -(t + b) / (t - b);
    out.m[3][2] = -(f + n) / (f - n);
    return out;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k][r] * o.m[c][k];
            out.m[c][r] = s;
        }
    return out;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
            m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
}

Vector3 Matrix4x4::multiplyPoint(Vector3 p) const {
    Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
    // A point with w = 0 has no finite projection; it is returned undivided.
    if (r.w == 0) return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vector3 Matrix4x4::multiplyPoint3x4(Vector3 p) const {
    // Skips the divide by w, so it suits affine matrices such as those from trs, not perspective
    // ones.
    Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
    return {r.x, r.y, r.z};
}

Vector3 Matrix4x4::multiplyVector(Vector3 v) const {
    // w = 0 cancels the translation column, as directions and offsets need.
    Vector4 r = *this * Vector4{v.x, v.y, v.z, 0};
    return {r.x, r.y, r.z};
}

Matrix4x4 Matrix4x4::inverse() const {
    // Gauss-Jordan on a copy; good enough for camera and transform matrices.
    float a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Transposes into row-major order; the right half starts as identity and ends up as
            // the inverse.
            a[r][c] = m[c][r];
            a[r][c + 4] = (r == c) ? 1.0f : 0.0f;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // Taking the largest remaining entry as pivot limits rounding error and avoids a zero on
        // the diagonal.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // Singular, for example a trs with a zero scale on one axis: the result is identity, with
        // no other sign of failure.
        if (std::fabs(a[pivot][col]) < 1e-12f) return identity();
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[col][c], a[pivot][c]);
        // Copied first because the loop overwrites a[col][col] itself; f below is copied for the
        // same reason.
        float d = a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            float f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[c][r] = a[r][c + 4];
    return out;
}

} // namespace engine
