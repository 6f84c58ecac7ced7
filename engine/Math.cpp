/*
 * Implements the scalar, vector and rotation operations that are too long to sit inline in the
 * header. Everything works on values and keeps no shared state; SmoothDamp is the one operation
 * with memory, and its caller holds that in `velocity`. The vector code leans on the scalar
 * helpers for clamping and on AngleAxis for turning, while the rotation code normalises its inputs
 * or its result. Degenerate input such as zero-length vectors gets an explicit fallback, so
 * divisions by a length are guarded first.
 */
#include "engine/Math.h"

#include <algorithm>

namespace Engine {

// ---------------------------------------------------------------- Mathf

float Mathf::Repeat(float t, float length) {
    // Floor rather than truncation brings negative t into range: Repeat(-340, 360) is -340 + 360 =
    // 20. The clamp catches rounding that lands just outside, and `length` must not be zero.
    return Clamp(t - std::floor(t / length) * length, 0.f, length);
}

// Folds a sawtooth of period 2 * length about its middle: for length 3, t = 4 stays 4 and gives 3
// - |4 - 3| = 2.
float Mathf::PingPong(float t, float length) {
    t = Repeat(t, length * 2.f);
    return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.f);
    // Differences above a half turn go the other way round: from 10 to 350 is 340, which becomes
    // -20.
    if (delta > 180.f) delta -= 360.f;
    return delta;
}

// The result is not wrapped: halfway from 350 to 10 is 350 + 20 * 0.5 = 360.
float Mathf::LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    // Returning `target` itself makes arrival exact, so callers can compare with ==. A negative
    // maxDelta moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

bool Mathf::Approximately(float a, float b) {
    // The relative part shrinks to nothing near zero, so the Epsilon term keeps a tolerance there.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.f);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // 3t² - 2t³ has zero slope at both ends; t = 0.25 becomes 0.1875 - 0.03125 = 0.15625.
    t = -2.f * t * t * t + 3.f * t * t;
    return to * t + from * (1.f - t);
}

// ---------------------------------------------------------------- Vector2 and Vector3

namespace {
// Shared by both vector sizes: unit length, or zero below 1e-5.
template <class V>
V NormalizedOf(const V& v) {
    const float m = v.magnitude();
    return m > 1e-5f ? v / m : V::Zero();
}
template <class V>
V MoveTowardsOf(V current, V target, float maxDistanceDelta) {
    const V d = target - current;
    const float dist = d.magnitude();
    // The zero test matters when maxDistanceDelta is negative, where the first test fails and d /
    // dist would divide by zero.
    if (dist <= maxDistanceDelta || dist == 0.f) return target;
    return current + d / dist * maxDistanceDelta;
}
}  // namespace

Vector2 Vector2::normalized() const { return NormalizedOf(*this); }
Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    return MoveTowardsOf(current, target, maxDistanceDelta);
}
Vector3 Vector3::normalized() const { return NormalizedOf(*this); }
Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    return MoveTowardsOf(current, target, maxDistanceDelta);
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    const float sq = v.sqrMagnitude();
    // Comparing squares saves the root for vectors that are short enough. An infinite maxLength
    // leaves finite vectors unchanged, which SmoothDamp relies on for its default maxSpeed.
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    const float sq = onNormal.sqrMagnitude();
    if (sq < Mathf::Epsilon) return Zero();
    // Dividing by the squared length lets onNormal have any length, so ProjectOnPlane needs no
    // unit normal either.
    return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    return v - Project(v, planeNormal);
}

Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) {
    // The normal is not normalised here, so it must be unit length. (1, -1, 0) off (0, 1, 0) has
    // dot -1 and becomes (1, 1, 0).
    return direction - normal * (2.f * Dot(normal, direction));
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.f;
    // Rounding can push the cosine slightly past 1, where acos would return NaN.
    const float c = Mathf::Clamp(Dot(from, to) / denom, -1.f, 1.f);
    return std::acos(c) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    const float unsignedAngle = Angle(from, to);
    // Forward to Right about Up is +90, because their cross product is Up. A zero dot product, as
    // with opposite directions, counts as positive.
    const float sign = Dot(axis, Cross(from, to)) < 0.f ? -1.f : 1.f;
    return unsignedAngle * sign;
}

// Turns the unit direction of a and scales it by the blended length: (2, 0, 0) to (0, 4, 0) at t =
// 0.5 is 45 degrees round at length 3. If either vector is almost zero it has no usable direction,
// so the blend is linear.
Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    const float la = a.magnitude();
    const float lb = b.magnitude();
    if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
    const Vector3 na = a / la;
    const Vector3 nb = b / lb;
    const float length = la + (lb - la) * t;
    const float angle = Angle(na, nb);
    // Nearly parallel directions have a cross product too small to serve as an axis, so blend
    // linearly and restore the length.
    if (angle < 1e-4f) return LerpUnclamped(na, nb, t).normalized() * length;
    Vector3 axis = Cross(na, nb);
    if (axis.sqrMagnitude() < 1e-12f) {
        // Opposite directions: turn about any axis perpendicular to a.
        axis = Cross(na, std::fabs(na.x) < 0.9f ? Right() : Up());
    }
    return (Quaternion::AngleAxis(angle * t, axis) * na) * length;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                            float maxSpeed) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * deltaTime;
    // Polynomial approximation of e^-x that stays below 1 for positive x, so large time steps
    // still decay; x = 1 gives 1 / 2.715, about 0.368.
    const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    const Vector3 originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    change = ClampMagnitude(change, maxChange);
    target = current - change;
    const Vector3 temp = (velocity + change * omega) * deltaTime;
    // `temp` must be computed from the old velocity before this line replaces it.
    velocity = (velocity - temp * omega) * exp;
    Vector3 output = target + (change + temp) * exp;
    // Do not overshoot.
    if (Dot(originalTarget - current, output - originalTarget) > 0.f) {
        output = originalTarget;
        velocity = deltaTime > 0.f ? (output - originalTarget) / deltaTime : Zero();
    }
    return output;
}

// ---------------------------------------------------------------- Quaternion

Quaternion Quaternion::Normalize(Quaternion q) {
    const float m = std::sqrt(Dot(q, q));
    if (m < Mathf::Epsilon) return Identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
    const float m = axis.magnitude();
    if (m < 1e-6f) return Identity();
    const float half = angleDeg * Mathf::Deg2Rad * 0.5f;
    // Dividing the sine by the axis length normalises the axis in the same step. 90 degrees about
    // Up gives (0, 0.7071, 0, 0.7071).
    const float s = std::sin(half) / m;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Y * X * Z, written out.
    const float hx = xDeg * Mathf::Deg2Rad * 0.5f;
    const float hy = yDeg * Mathf::Deg2Rad * 0.5f;
    const float hz = zDeg * Mathf::Deg2Rad * 0.5f;
    const float cx = std::cos(hx), sx = std::sin(hx);
    const float cy = std::cos(hy), sy = std::sin(hy);
    const float cz = std::cos(hz), sz = std::sin(hz);
    const Quaternion qx{sx, 0.f, 0.f, cx};
    const Quaternion qy{0.f, sy, 0.f, cy};
    const Quaternion qz{0.f, 0.f, sz, cz};
    return qy * qx * qz;
}

namespace {
float WrapDegrees(float deg) {
    float r = std::fmod(deg, 360.f);
    // fmod keeps the sign of its input, so -90 needs the added turn to read 270.
    if (r < 0.f) r += 360.f;
    if (r >= 360.f - 1e-4f) r = 0.f;  // -0.00001 must read as 0, not 359.99999
    return r;
}

// Rotation matrix (row-major) of a unit quaternion.
struct Mat3 {
    float m[3][3];
};
Mat3 ToMatrix(Quaternion q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return Mat3{{{1.f - 2.f * (yy + zz), 2.f * (xy - wz), 2.f * (xz + wy)},
                 {2.f * (xy + wz), 1.f - 2.f * (xx + zz), 2.f * (yz - wx)},
                 {2.f * (xz - wy), 2.f * (yz + wx), 1.f - 2.f * (xx + yy)}}};
}

// Quaternion of an orthonormal basis given as the matrix's columns (right, up, forward).
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    const float m00 = right.x, m01 = up.x, m02 = forward.x;
    const float m10 = right.y, m11 = up.y, m12 = forward.y;
    const float m20 = right.z, m21 = up.z, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by a component's size, so the branches pick one that is well away from
    // zero. A half turn about Y has diagonal (-1, 1, -1): the trace is -1, the Y branch gets s =
    // 4, and the result is (0, 1, 0, 0).
    if (trace > 0.f) {
        const float s = std::sqrt(trace + 1.f) * 2.f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
    // R = Ry * Rx * Rz: R[1][2] = -sin x, R[0][2] = sin y cos x, R[2][2] = cos y cos x,
    // R[1][0] = cos x sin z, R[1][1] = cos x cos z.
    const Mat3 r = ToMatrix(Normalize(*this));
    // Rounding may leave the sine just outside [-1, 1], which asin cannot take.
    const float sx = Mathf::Clamp(-r.m[1][2], -1.f, 1.f);
    float x, y, z;
    // Within about 0.26 degrees of vertical cos x nearly vanishes, so the atan2 arguments of the
    // other branch carry mostly rounding noise.
    if (std::fabs(sx) > 0.99999f) {
        // Looking straight up or down: z folds into y.
        x = std::asin(sx);
        z = 0.f;
        y = std::atan2(-r.m[2][0], r.m[0][0]);
    } else {
        x = std::asin(sx);
        // Both arguments share the factor cos x, which is positive here because asin stays within
        // ±90 degrees, so it cancels.
        y = std::atan2(r.m[0][2], r.m[2][2]);
        z = std::atan2(r.m[1][0], r.m[1][1]);
    }
    return {WrapDegrees(x * Mathf::Rad2Deg), WrapDegrees(y * Mathf::Rad2Deg), WrapDegrees(z * Mathf::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
    const Quaternion q = Normalize(*this);
    const float w = Mathf::Clamp(q.w, -1.f, 1.f);
    // The sign of w is kept, so the angle can exceed 180: w = -0.5 gives 240 degrees.
    angleDeg = 2.f * std::acos(w) * Mathf::Rad2Deg;
    const float s = std::sqrt(std::max(0.f, 1.f - w * w));
    if (s < 1e-6f) {
        axis = Vector3::Right();
    } else {
        axis = {q.x / s, q.y / s, q.z / s};
    }
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.f) return Identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward(), f);
    r = r.normalized();
    // The up axis is rebuilt from f and r, so `up` only has to indicate a side and need not be
    // perpendicular to forward.
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a.sqrMagnitude() == 0.f || b.sqrMagnitude() == 0.f) return Identity();
    const float d = Vector3::Dot(a, b);
    if (d > 1.f - 1e-7f) return Identity();
    // For opposite directions both the cross product and 1 + d vanish, so choose a perpendicular
    // axis for the half turn: from X, or from Y when a lies along X.
    if (d < -1.f + 1e-6f) {
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
        return AngleAxis(180.f, axis);
    }
    const Vector3 c = Vector3::Cross(a, b);
    // (cross, 1 + dot) points along the half-angle quaternion, so normalising replaces any
    // trigonometry. Forward to Right gives (0, 1, 0, 1), which is 90 degrees about Up.
    return Normalize({c.x, c.y, c.z, 1.f + d});
}

Quaternion Quaternion::Inverse(Quaternion q) {
    const Quaternion n = Normalize(q);
    return {-n.x, -n.y, -n.z, n.w};
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    // b and -b are the same rotation; flipping the sign picks the one on a's side and so the
    // shorter arc.
    if (Dot(a, b) < 0.f) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    a = Normalize(a);
    b = Normalize(b);
    float d = Dot(a, b);
    if (d < 0.f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Here theta is below about 1.8 degrees and dividing by its sine loses precision, while a
    // normalised linear blend is almost identical.
    if (d > 0.9995f) {
        return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
    }
    const float theta = std::acos(Mathf::Clamp(d, -1.f, 1.f));
    const float s = std::sin(theta);
    const float wa = std::sin((1.f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    const float d = std::min(std::fabs(Dot(Normalize(a), Normalize(b))), 1.f);
    // Differences under about 0.16 degrees read as exactly 0, which RotateTowards uses to snap to
    // its target.
    return d > 1.f - 1e-6f ? 0.f : 2.f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.f) return to;
    // For 90 degrees apart and a limit of 30, t is 1/3. Only the upper end is capped, so a
    // negative limit turns away from `to`.
    return SlerpUnclamped(from, to, std::min(1.f, maxDegreesDelta / angle));
}

}  // namespace Engine
