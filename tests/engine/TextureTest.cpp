// Picture decoding takes PNG and JPEG only (by their signature) and refuses a picture whose header asks for
// more than the size caps before anything is decoded: bytes a hostile server sends must neither read past
// their buffer nor allocate gigabytes nor decode for seconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/Texture.h"
#include "tests/engine/TestImages.h"

namespace {

const std::string& PNG = BonkTest::PNG_2X1;

// The PNG with its header's width and height replaced (the header's checksum is not checked by the reader).
std::string PngSized(uint32_t w, uint32_t h) {
    std::string bytes = PNG;
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<char>(w >> (24 - 8 * i));
        bytes[20 + i] = static_cast<char>(h >> (24 - 8 * i));
    }
    return bytes;
}

TEST(TextureDecodeTest, OnlyPngAndJpegWithinTheCapsAreDecoded) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;  // nullptr: decodes
    };
    const Case cases[] = {
        {"png", PNG, nullptr},
        {"16-bit pgm", std::string("P5\n1 1\n65535\n\x01", 14), "not a PNG or JPEG image"},
        {"gif", std::string("GIF89a\xff\xff\xff\xff\x80\x00\x00", 13) + std::string(18, '\0'), "not a PNG or JPEG image"},
        {"tga", std::string("\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff\x20\x00\x00\x00", 20),
         "not a PNG or JPEG image"},
        {"bmp", "BM" + std::string(60, '\x7f'), "not a PNG or JPEG image"},
        {"png 100000 x 100000", PngSized(100000, 100000), ""},  // the reader's own limit refuses it first
        {"png 5000 x 5000", PngSized(5000, 5000), "image too large: 5000 x 5000"},
        {"png 4097 x 1", PngSized(Engine::Texture::MAX_SIDE + 1, 1), "image too large: 4097 x 1"},
        {"png signature only", PNG.substr(0, 8), ""},
        {"jpeg signature, no picture", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11) + std::string(80, '\x41'), ""},
        {"empty", "", "no image data"},
        // A chunk declaring more bytes than follow: the decoder would allocate what it declares (2 GB here).
        {"png, a chunk longer than the data", PNG.substr(0, 33) + std::string("\x7f\xff\xff\xf0IDAT", 8) + std::string(40, 'x'),
         "damaged PNG: a chunk runs past the end of the data"},
        {"png without its end chunk", PNG.substr(0, PNG.size() - 12), ""},
        {"png ending in a chunk header", PNG.substr(0, PNG.size() - 12) + std::string("\x44\xae\x42\x60IDAT\x82", 9),
         "damaged PNG: a chunk runs past the end of the data"},
    };
    for (const Case& c : cases) {
        Engine::Texture texture;
        std::string reason;
        const bool ok = texture.LoadImage(c.bytes, &reason);
        EXPECT_EQ(ok, c.reason == nullptr) << c.name;
        if (c.reason == nullptr) {
            EXPECT_EQ(texture.width(), 2) << c.name;
            EXPECT_EQ(texture.pixels().size(), 8u) << c.name;
            continue;
        }
        EXPECT_EQ(texture.width(), 0) << c.name;  // unchanged on failure
        EXPECT_TRUE(texture.pixels().empty()) << c.name;
        if (*c.reason) EXPECT_EQ(reason, c.reason) << c.name;
        else EXPECT_FALSE(reason.empty()) << c.name;
    }
}

}  // namespace
