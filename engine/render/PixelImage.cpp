/*
 * Fills, samples, saves and loads RGBA8 images, with stb doing the PNG work. Everything here
 * relies on four tightly packed bytes per pixel, and failures come back as false plus an optional
 * text.
 */
#include "engine/render/PixelImage.h"

#include <cstring>

// Debian's libstb carries the implementations; only the declarations are included here.
#include <stb_image.h>
#include <stb_image_write.h>

namespace Engine {

PixelImage PixelImage::Filled(int width, int height, Color fill) {
    PixelImage img;
    img.width = width > 0 ? width : 0;
    img.height = height > 0 ? height : 0;
    // Clamps before the conversion and adds 0.5 so that truncation rounds to nearest: 0.5 becomes
    // 127.5 + 0.5 = 128.
    auto byte = [](float v) { return static_cast<uint8_t>((v < 0.f ? 0.f : (v > 1.f ? 1.f : v)) * 255.f + 0.5f); };
    const uint8_t px[4] = {byte(fill.r), byte(fill.g), byte(fill.b), byte(fill.a)};
    img.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
    for (size_t i = 0; i < img.pixels.size(); i += 4) std::memcpy(&img.pixels[i], px, 4);
    return img;
}

Color PixelImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const uint8_t* p = Data(x, y);
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

bool PixelImage::SavePng(const std::string& path, std::string* error) const {
    // The fields are public, so the buffer is checked against the size; stb would read width ×
    // height × 4 bytes regardless.
    if (empty() || pixels.size() < static_cast<size_t>(width) * height * 4) {
        if (error) *error = "no pixels to write";
        return false;
    }
    if (stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) == 0) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool PixelImage::Load(const std::string& path, PixelImage& out, std::string* error) {
    int w = 0, h = 0, channels = 0;
    // The final 4 forces RGBA output whatever the file holds, which the copy size below depends
    // on; channels only receives the file's own count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (data == nullptr) {
        if (error) *error = "cannot read image " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace Engine
