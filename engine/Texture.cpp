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

namespace {

constexpr std::string_view PNG_SIGNATURE("\x89PNG\r\n\x1a\n", 8);

bool StartsWith(std::string_view bytes, std::string_view magic) { return bytes.substr(0, magic.size()) == magic; }

// False when a chunk of a PNG (length, type, data and checksum) declares more bytes than follow it, up to
// IEND. The decoder trusts a chunk's declared length and grows its buffer to it before reading: a few bytes
// naming a 2 GB chunk would have it allocate 2 GB. It reads a chunk wherever 8 bytes of header remain, so
// those are checked too; fewer than that it cannot read.
bool PngChunksFit(std::string_view bytes) {
    std::size_t at = 8;  // after the signature
    while (bytes.size() - at >= 8) {
        const auto byte = [&](std::size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + i])); };
        const uint64_t chunk = 12 + (byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
        if (chunk > bytes.size() - at) return false;
        if (bytes.substr(at + 4, 4) == "IEND") return true;
        at += chunk;
    }
    return true;
}

// The decoder's reason for its last failure; `fallback` when it gave none (some of its failures leave an
// empty text).
std::string DecoderReason(const char* fallback) {
    const char* reason = stbi_failure_reason();
    return reason && *reason ? reason : fallback;
}

}  // namespace

bool Texture::IsPngOrJpeg(std::string_view bytes) {
    return StartsWith(bytes, PNG_SIGNATURE) || StartsWith(bytes, "\xFF\xD8\xFF");
}

bool Texture::LoadImage(std::string_view bytes, std::string* error) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = "no image data";
        return false;
    }
    // Only the two formats pictures come in: stb_image's other readers are small attack surfaces of their
    // own (reads past the buffer, huge allocations, decodes that run for seconds).
    if (!IsPngOrJpeg(bytes)) {
        if (error) *error = "not a PNG or JPEG image";
        return false;
    }
    if (StartsWith(bytes, PNG_SIGNATURE) && !PngChunksFit(bytes)) {
        if (error) *error = "damaged PNG: a chunk runs past the end of the data";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // The header alone says how much the decode will allocate: refuse what is too large before decoding.
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h,
                               &channels)) {
        if (error) *error = DecoderReason("cannot read the image header");
        return false;
    }
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE ||
        static_cast<int64_t>(w) * static_cast<int64_t>(h) > MAX_PIXELS) {
        if (error) *error = "image too large: " + std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = DecoderReason("cannot decode image");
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
