#include "engine/Texture.h"

#include <stb_image.h>

#include <limits>

#include "engine/Log.h"

namespace Engine {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba) {
    if (width < 0 || height < 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u) {
        Log::Write(LogSeverity::Error, "Texture", "Texture: the pixel bytes do not match width * height * 4");
        return;
    }
    m_width = width;
    m_height = height;
    m_pixels = std::move(rgba);
}

bool Texture::LoadImage(std::string_view bytes, std::string* error) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = "no image data";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode image";
        return false;
    }
    m_width = w;
    m_height = h;
    m_pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    stbi_image_free(data);
    return true;
}

std::shared_ptr<Texture> Texture::Decode(std::string_view bytes, std::string* error) {
    auto texture = std::make_shared<Texture>();
    if (!texture->LoadImage(bytes, error)) return nullptr;
    return texture;
}

}  // namespace Engine
