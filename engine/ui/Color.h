#pragma once
// Linear RGBA colour with components in [0, 1]; the UI toolkit's tints and the animation colour
// tracks use it.
namespace Engine {

/// RGBA colour, each component nominally in [0, 1]. Plain value type.
struct Color {
    float r = 1.f;  ///< Red.
    float g = 1.f;  ///< Green.
    float b = 1.f;  ///< Blue.
    float a = 1.f;  ///< Alpha: 0 transparent, 1 opaque.

    /// Opaque white, the neutral tint.
    static constexpr Color White() { return {1.f, 1.f, 1.f, 1.f}; }
    /// Opaque black.
    static constexpr Color Black() { return {0.f, 0.f, 0.f, 1.f}; }
    /// Fully transparent black.
    static constexpr Color Clear() { return {0.f, 0.f, 0.f, 0.f}; }
    /// Component-wise product, the way a tint applies to a colour.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    /// Exact component-wise equality.
    constexpr bool operator==(const Color& o) const = default;
};

/// Component-wise linear blend; `t` is not clamped.
constexpr Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace Engine
