#pragma once
// A picture in memory: width × height pixels of 8-bit RGBA, rows top to bottom. Web images and other
// decoded pictures become Textures; a renderer uploads one when it first draws it.
//
// Ownership: owns its pixels. Shared by std::shared_ptr between whoever shows it (the web-image cache
// only holds weak references). Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// An RGBA8 picture.
class Texture {
public:
    /// An empty 0 × 0 texture.
    Texture() = default;
    /// A width × height texture of the given RGBA bytes (4 per pixel; a wrong size is logged and the
    /// texture left empty).
    Texture(int width, int height, std::vector<uint8_t> rgba);

    /// Pixels across.
    int width() const { return m_width; }
    /// Pixels down.
    int height() const { return m_height; }
    /// The RGBA bytes, row by row.
    const std::vector<uint8_t>& pixels() const { return m_pixels; }

    /// Widest and tallest picture LoadImage accepts, in pixels.
    static constexpr int MAX_SIDE = 4096;
    /// Most pixels LoadImage accepts (64 MB of RGBA).
    static constexpr int64_t MAX_PIXELS = int64_t{4096} * 4096;
    /// True when the bytes begin with the PNG or the JPEG signature.
    static bool IsPngOrJpeg(std::string_view bytes);
    /// Decodes PNG or JPEG bytes (recognised by their signature; every other format is refused) into this
    /// texture, which takes the picture's size: 8 bits per channel with alpha, no mip maps. The header's
    /// size is checked against MAX_SIDE and MAX_PIXELS before anything is decoded. On failure the texture
    /// is unchanged and the reason is returned in `error` (when given). Any thread.
    bool LoadImage(std::string_view bytes, std::string* error = nullptr);
    /// A new texture decoded from PNG/JPEG bytes, or null (see LoadImage).
    static std::shared_ptr<Texture> Decode(std::string_view bytes, std::string* error = nullptr);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};

}  // namespace Engine
