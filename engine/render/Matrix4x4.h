#pragma once
// 4×4 float matrix for the renderer and for game code that projects points (world → screen).
//
// Conventions: column-major storage (m[column * 4 + row]), column vectors (`M * v`), so `A * B` applies
// B first. World space follows engine/Math.h (left-handed, Y up, Z forward); camera space as built by
// Camera::worldToCameraMatrix() is OpenGL's (right-handed, looking down -Z), and Perspective() maps it to
// OpenGL clip space (z in [-w, w]). Plain value type; no allocation.
#include "engine/Math.h"

namespace Engine {

/// Column-major 4×4 matrix. See the file comment for the conventions.
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  ///< Column-major elements.

    /// The identity matrix.
    static constexpr Matrix4x4 Identity() { return {}; }
    /// Element at (row, column).
    constexpr float operator()(int row, int column) const { return m[column * 4 + row]; }
    /// Mutable element at (row, column).
    constexpr float& operator()(int row, int column) { return m[column * 4 + row]; }

    /// Translation by `t`.
    static Matrix4x4 Translate(Vector3 t);
    /// Scaling by `s` along the axes.
    static Matrix4x4 Scale(Vector3 s);
    /// The rotation `q` (normalised here).
    static Matrix4x4 Rotate(Quaternion q);
    /// Translation · rotation · scale: scales first, then rotates, then moves (how a Transform places a mesh).
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    /// OpenGL perspective projection: vertical field of view in degrees, width/height aspect, clip planes
    /// in metres (0 < nearPlane < farPlane).
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float nearPlane, float farPlane);
    /// OpenGL orthographic projection of the box [left, right] × [bottom, top] × [-nearPlane, -farPlane].
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane);

    /// Matrix product: (a * b) applies b first.
    Matrix4x4 operator*(const Matrix4x4& b) const;
    /// Full inverse; the identity for a singular matrix.
    Matrix4x4 inverse() const;
    /// Transposed matrix.
    Matrix4x4 transpose() const;
    /// Transforms a point including the projective divide (w = 1 in, divided by the resulting w).
    Vector3 MultiplyPoint(Vector3 p) const;
    /// Transforms a point by the affine part only (no divide).
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    /// Transforms a direction (rotation and scale; no translation).
    Vector3 MultiplyVector(Vector3 v) const;
    /// The resulting homogeneous w of the point p (for clip-space tests).
    float TransformW(Vector3 p) const { return m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]; }
};

}  // namespace Engine
