#pragma once
// Engine math: 2D/3D vectors, rotations and scalar helpers.
//
// Conventions (the whole engine and the game rely on them):
//  - Y is up, Z is forward, X is right. Distances are in metres, angles in DEGREES unless a name says Rad.
//  - A Quaternion is (x, y, z, w), identity (0, 0, 0, 1); `q * v` rotates v; `a * b` applies b first, then a.
//  - Euler angles (x, y, z) mean: rotate about Z by z, then about X by x, then about Y by y (all about the
//    fixed axes), i.e. Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
//    AngleAxis(90, up) turns forward (0,0,1) into right (1,0,0).
//  - eulerAngles() answers each angle in [0, 360).
//  - Vector == / != compare with a tolerance of 1e-5 in length (so round trips compare equal);
//    Quaternion == compares the rotations (q and -q are equal) within about 0.2 degrees.
// Plain value types; no allocation anywhere in this header.
#include <cmath>
#include <cstdint>

namespace Engine {

/// Scalar helpers used with the vector types.
struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;          ///< Pi.
    static constexpr float Deg2Rad = PI / 180.f;                   ///< Multiply degrees by this to get radians.
    static constexpr float Rad2Deg = 180.f / PI;                   ///< Multiply radians by this to get degrees.
    static constexpr float Epsilon = 1.17549435e-38f;              ///< Smallest positive normal float.

    /// `value` limited to [min, max].
    static constexpr float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
    /// `value` limited to [min, max] (integers).
    static constexpr int Clamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }
    /// `value` limited to [0, 1].
    static constexpr float Clamp01(float value) { return Clamp(value, 0.f, 1.f); }
    /// a + (b - a) * t with t clamped to [0, 1].
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    /// a + (b - a) * t, t not clamped.
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    /// Where `value` lies between a and b as a fraction clamped to [0, 1]; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) { return a != b ? Clamp01((value - a) / (b - a)) : 0.f; }
    /// Lerp for angles in degrees: takes the short way round 360.
    static float LerpAngle(float a, float b, float t);
    /// Signed shortest difference from `current` to `target` in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target);
    /// Moves `current` towards `target` by at most `maxDelta` (never overshoots).
    static float MoveTowards(float current, float target, float maxDelta);
    /// True when a and b are equal within a relative tolerance (1e-6 scaled, at least 8 * Epsilon).
    static bool Approximately(float a, float b);
    /// Hermite smooth step between from and to for t in [0, 1].
    static float SmoothStep(float from, float to, float t);
    /// Repeats t in [0, length).
    static float Repeat(float t, float length);
    /// Goes 0 → length → 0 as t grows.
    static float PingPong(float t, float length);
    /// -1, or 1 for zero and positive values.
    static constexpr float Sign(float f) { return f >= 0.f ? 1.f : -1.f; }
    /// Largest integer not greater than f, as int.
    static int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
    /// Smallest integer not less than f, as int.
    static int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }
    /// Nearest integer, halves to even, as int.
    static int RoundToInt(float f) { return static_cast<int>(std::nearbyint(f)); }
};

/// 2D vector (UI positions, sizes, screen points).
struct Vector2 {
    float x = 0.f;  ///< X component.
    float y = 0.f;  ///< Y component.

    constexpr Vector2() = default;
    /// The vector (x, y).
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 Zero() { return {0.f, 0.f}; }   ///< (0, 0).
    static constexpr Vector2 One() { return {1.f, 1.f}; }    ///< (1, 1).
    static constexpr Vector2 Up() { return {0.f, 1.f}; }     ///< (0, 1).
    static constexpr Vector2 Right() { return {1.f, 0.f}; }  ///< (1, 0).

    /// Length.
    float magnitude() const { return std::sqrt(x * x + y * y); }
    /// Squared length (no square root).
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    /// This vector with length 1, or zero when it is (nearly) zero.
    Vector2 normalized() const;

    /// Dot product.
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    /// Distance between two points.
    static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.magnitude(); }
    /// Linear blend with t clamped to [0, 1].
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return {Mathf::Lerp(a.x, b.x, t), Mathf::Lerp(a.y, b.y, t)}; }
    /// Component-wise product.
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    /// Moves towards target by at most maxDistanceDelta.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }  ///< Sum.
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }  ///< Difference.
    constexpr Vector2 operator-() const { return {-x, -y}; }                     ///< Negation.
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }         ///< Scaling.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }         ///< Division by a scalar.
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }          ///< In-place sum.
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }          ///< In-place difference.
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }                ///< In-place scaling.
    /// Equal within 1e-5 in length.
    bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    /// Not equal within 1e-5 in length.
    bool operator!=(Vector2 o) const { return !(*this == o); }
};
/// Scalar times vector.
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

/// 3D vector (positions in metres, directions, scales, Euler angles in degrees).
struct Vector3 {
    float x = 0.f;  ///< X component (right).
    float y = 0.f;  ///< Y component (up).
    float z = 0.f;  ///< Z component (forward).

    constexpr Vector3() = default;
    /// The vector (x, y, z).
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    /// (v.x, v.y, 0).
    constexpr explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0.f) {}

    static constexpr Vector3 Zero() { return {0.f, 0.f, 0.f}; }      ///< (0, 0, 0).
    static constexpr Vector3 One() { return {1.f, 1.f, 1.f}; }       ///< (1, 1, 1).
    static constexpr Vector3 Up() { return {0.f, 1.f, 0.f}; }        ///< (0, 1, 0).
    static constexpr Vector3 Down() { return {0.f, -1.f, 0.f}; }     ///< (0, -1, 0).
    static constexpr Vector3 Right() { return {1.f, 0.f, 0.f}; }     ///< (1, 0, 0).
    static constexpr Vector3 Left() { return {-1.f, 0.f, 0.f}; }     ///< (-1, 0, 0).
    static constexpr Vector3 Forward() { return {0.f, 0.f, 1.f}; }   ///< (0, 0, 1).
    static constexpr Vector3 Back() { return {0.f, 0.f, -1.f}; }     ///< (0, 0, -1).

    /// Length.
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    /// Squared length (no square root).
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    /// This vector with length 1, or zero when its length is below 1e-5.
    Vector3 normalized() const;
    /// (x, y) of this vector.
    constexpr explicit operator Vector2() const { return {x, y}; }

    /// Dot product.
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    /// Cross product: Cross(Up, Forward) == Right, Cross(Forward, Up) == Left.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    /// Distance between two points.
    static float Distance(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.magnitude(); }
    /// Linear blend with t clamped to [0, 1].
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return {Mathf::Lerp(a.x, b.x, t), Mathf::Lerp(a.y, b.y, t), Mathf::Lerp(a.z, b.z, t)};
    }
    /// Linear blend, t not clamped.
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    /// Spherical blend of directions: rotates a towards b and blends the lengths; t clamped to [0, 1].
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    /// Component-wise product.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    /// Moves towards target by at most maxDistanceDelta (never overshoots).
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    /// v with its length limited to maxLength.
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    /// Projection of v onto the line along onNormal (zero for a zero normal).
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    /// v with its component along planeNormal removed.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
    /// Reflection of a direction off a plane with the given unit normal.
    static Vector3 Reflect(Vector3 direction, Vector3 normal);
    /// Unsigned angle between two directions in degrees [0, 180]; 0 when either is zero.
    static float Angle(Vector3 from, Vector3 to);
    /// Angle from → to in degrees, signed by the side of `axis` the turn goes round.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
    /// Component-wise minimum.
    static constexpr Vector3 Min(Vector3 a, Vector3 b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    /// Component-wise maximum.
    static constexpr Vector3 Max(Vector3 a, Vector3 b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    /// Critically damped spring towards target (seconds, units per second in `velocity`).
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                              float maxSpeed = INFINITY);

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }  ///< Sum.
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }  ///< Difference.
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }                          ///< Negation.
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }           ///< Scaling.
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }           ///< Division by a scalar.
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }         ///< In-place sum.
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }         ///< In-place difference.
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }                 ///< In-place scaling.
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }                 ///< In-place division.
    /// Equal within 1e-5 in length.
    bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    /// Not equal within 1e-5 in length.
    bool operator!=(Vector3 o) const { return !(*this == o); }
};
/// Scalar times vector.
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

/// Unit quaternion rotation. See the conventions at the top of this file.
struct Quaternion {
    float x = 0.f;  ///< Vector part, X.
    float y = 0.f;  ///< Vector part, Y.
    float z = 0.f;  ///< Vector part, Z.
    float w = 1.f;  ///< Scalar part.

    constexpr Quaternion() = default;
    /// The raw quaternion (x, y, z, w); not normalised here.
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    /// No rotation.
    static constexpr Quaternion Identity() { return {0.f, 0.f, 0.f, 1.f}; }
    /// Rotation from Euler angles in degrees: Z first, then X, then Y (fixed axes).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    /// Rotation from Euler angles in degrees (x, y, z).
    static Quaternion Euler(Vector3 eulerDeg) { return Euler(eulerDeg.x, eulerDeg.y, eulerDeg.z); }
    /// Rotation of angleDeg degrees about `axis` (normalised here; identity for a zero axis).
    static Quaternion AngleAxis(float angleDeg, Vector3 axis);
    /// Rotation whose forward (Z) is `forward` and whose up (Y) is as close to `up` as possible.
    /// Identity for a zero forward; when forward is parallel to up, the shortest turn from Z is used.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
    /// Shortest rotation turning direction `from` into direction `to`.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    /// Inverse rotation (conjugate of the normalised quaternion).
    static Quaternion Inverse(Quaternion q);
    /// Normalised blend along the shorter arc, t clamped to [0, 1].
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    /// Constant-speed blend along the shorter arc, t clamped to [0, 1].
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    /// Constant-speed blend along the shorter arc, t not clamped.
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    /// Turns `from` towards `to` by at most maxDegreesDelta.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    /// Angle in degrees [0, 180] between two rotations.
    static float Angle(Quaternion a, Quaternion b);
    /// 4D dot product.
    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    /// q scaled to unit length (identity for a zero quaternion).
    static Quaternion Normalize(Quaternion q);

    /// Euler angles in degrees, each in [0, 360), such that Euler(eulerAngles()) == *this.
    Vector3 eulerAngles() const;
    /// This rotation scaled to unit length.
    Quaternion normalized() const { return Normalize(*this); }
    /// Angle in degrees and unit axis of this rotation (axis Right for the identity).
    void ToAngleAxis(float& angleDeg, Vector3& axis) const;

    /// Composition: (a * b) applies b first, then a.
    constexpr Quaternion operator*(Quaternion b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y,
                w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x,
                w * b.w - x * b.x - y * b.y - z * b.z};
    }
    /// v rotated by this rotation.
    constexpr Vector3 operator*(Vector3 v) const {
        // t = 2 * cross(q.xyz, v); v' = v + w * t + cross(q.xyz, t)
        const float tx = 2.f * (y * v.z - z * v.y);
        const float ty = 2.f * (z * v.x - x * v.z);
        const float tz = 2.f * (x * v.y - y * v.x);
        return {v.x + w * tx + (y * tz - z * ty), v.y + w * ty + (z * tx - x * tz), v.z + w * tz + (x * ty - y * tx)};
    }
    /// Same rotation within about 0.2 degrees (q and -q are the same rotation).
    bool operator==(Quaternion o) const { return std::fabs(Dot(*this, o)) > 1.f - 1e-6f; }
    /// Not the same rotation.
    bool operator!=(Quaternion o) const { return !(*this == o); }
};

}  // namespace Engine
