// The web-image decode with its caps: only PNG and JPEG (by signature) decode, never beyond the size caps,
// and a decoded picture has exactly width × height × 4 bytes; a refused one leaves the texture empty.
#include <cstdint>
#include <string>

#include "engine/Texture.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Engine::Texture texture;
    std::string reason;
    if (!texture.LoadImage(input, &reason)) {
        if (texture.width() != 0 || !texture.pixels().empty()) BonkFuzz::Fail("web_image", "a refused picture changed the texture", input);
        if (reason.empty()) BonkFuzz::Fail("web_image", "refused without a reason", input);
        return 0;
    }
    if (!Engine::Texture::IsPngOrJpeg(input)) BonkFuzz::Fail("web_image", "decoded a format other than PNG/JPEG", input);
    if (texture.width() > Engine::Texture::MAX_SIDE || texture.height() > Engine::Texture::MAX_SIDE)
        BonkFuzz::Fail("web_image", "decoded beyond the size cap", input);
    if (texture.pixels().size() != static_cast<size_t>(texture.width()) * static_cast<size_t>(texture.height()) * 4u)
        BonkFuzz::Fail("web_image", "pixel bytes do not match the size", input);
    return 0;
}
