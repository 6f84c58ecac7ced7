#pragma once
// PixelImage: 8-bit RGBA pixels in memory, rows top to bottom (the PNG order), and its PNG reading and
// writing through stb_image / stb_image_write. Screenshots and sprites pass through it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Color.h"

namespace Engine {

/// An RGBA8 image. Plain value type; any thread.
/// Ownership: owns its pixel bytes.
struct PixelImage {
    int width = 0;                 ///< Width in pixels.
    int height = 0;                ///< Height in pixels.
    std::vector<uint8_t> pixels;   ///< width × height × 4 bytes, row 0 at the top.

    /// A width × height image filled with `fill`.
    static PixelImage Filled(int width, int height, Color fill);
    /// True when the image holds no pixels.
    bool empty() const { return width <= 0 || height <= 0; }
    /// The pixel at column x, row y (row 0 at the top) as a colour; transparent black outside.
    Color At(int x, int y) const;
    /// Pointer to the 4 bytes of pixel (x, y); the caller keeps x, y in range.
    const uint8_t* Data(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }

    /// Writes the image as a PNG file. Answers false (and an error text in `error`) when the image is
    /// empty or the file cannot be written.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;
    /// Reads a PNG (or any format stb_image knows) into RGBA8. Answers false with an error text on failure.
    static bool Load(const std::string& path, PixelImage& out, std::string* error = nullptr);
};

}  // namespace Engine
