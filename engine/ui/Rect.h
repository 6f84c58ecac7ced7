#pragma once
// Axis-aligned rectangle: UI layout results, the screen's safe area, hit tests. Coordinates follow
// the screen convention of the UI toolkit: origin at the bottom-left, y up, units are pixels for
// screen rectangles and canvas units for layout rectangles.
#include "engine/Math.h"

namespace Engine {

/// Rectangle from its minimum corner (x, y) and its size. Plain value type.
struct Rect {
    float x = 0.f;       ///< Left edge (minimum x).
    float y = 0.f;       ///< Bottom edge (minimum y).
    float width = 0.f;   ///< Width (may be negative for inverted layouts; Contains then answers false).
    float height = 0.f;  ///< Height.

    constexpr Rect() = default;
    /// The rectangle with minimum corner (x, y) and the given size.
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    /// The rectangle with minimum corner `position` and extent `size`.
    constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    constexpr float xMin() const { return x; }             ///< Left edge.
    constexpr float yMin() const { return y; }             ///< Bottom edge.
    constexpr float xMax() const { return x + width; }     ///< Right edge.
    constexpr float yMax() const { return y + height; }    ///< Top edge.
    constexpr Vector2 min() const { return {x, y}; }       ///< Bottom-left corner.
    constexpr Vector2 max() const { return {x + width, y + height}; }  ///< Top-right corner.
    constexpr Vector2 size() const { return {width, height}; }          ///< Extent.
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }  ///< Centre point.

    /// True when `point` lies inside, edges included (a click exactly on a border hits).
    constexpr bool Contains(Vector2 point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
    /// The rectangle spanning two corners given in any order.
    static constexpr Rect MinMax(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }
    /// Equal within 1e-4 per edge (layout results are compared this way).
    bool operator==(const Rect& o) const {
        return std::fabs(x - o.x) < 1e-4f && std::fabs(y - o.y) < 1e-4f && std::fabs(width - o.width) < 1e-4f &&
               std::fabs(height - o.height) < 1e-4f;
    }
};

}  // namespace Engine
