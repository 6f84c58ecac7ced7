#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <random>

#include "core/Base64.h"
#include "core/Cipher.h"
#include "core/Crypto.h"
#include "engine/Digest.h"
#include "core/TimeUtils.h"
#include "engine/Clock.h"

using namespace ZDCore::Utils;

// Expected values from the command line, e.g.
//   printf 'abc' | openssl dgst -sha256 -hmac key -binary | base64
//   printf 'abc' | openssl dgst -md5
TEST(Crypto, HmacAndMd5MatchOpenSslCommandLine) {
    EXPECT_EQ(Crypto::GetHMAC("key", "abc"), "nBluMtwBdfhvSxy4konWYZ3mvuaZ5MN45oMJ7Zehpqs=");
    EXPECT_EQ(Crypto::GetHMAC("key", "The quick brown fox jumps over the lazy dog"),
              "97yD9DBThCSxMpjmqm+xQ+9NWaFJRhdZl0edvC0aPNg=");
    EXPECT_EQ(Crypto::GetHMAC("", ""), "thNnmggU2ex3L5XXeMNfxf8Wl8STcVZTxscSFEKSxa0=");
    EXPECT_EQ(Crypto::GetHMAC("1700000000000", "12345").size(), 44u);
    EXPECT_EQ(Encryption::CalculateMD5Hash("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Encryption::CalculateMD5Hash(""), "D41D8CD98F00B204E9800998ECF8427E");
}

// The digests are the kit's own: byte for byte what OpenSSL gives, for keys and messages around the 64-byte
// block and the 56-byte padding boundary (where the length moves to a block of its own), on the processor's
// SHA extensions (where it has them) and on the portable rounds.
TEST(Crypto, HmacAndMd5AgreeWithOpenSslAcrossBlockBoundaries) {
  for (const bool hardware : {true, false}) {
    const bool inUse = Engine::detail::Sha256HardwareRounds(hardware);
    SCOPED_TRACE(inUse ? "SHA extensions" : "portable rounds");
    std::mt19937 random(7);
    auto bytes = [&](size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(random());
        return s;
    };
    for (size_t keySize : {0, 1, 32, 63, 64, 65, 131}) {
        for (size_t size : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
            const std::string key = bytes(keySize), message = bytes(size);
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            ASSERT_NE(HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
                           reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length),
                      nullptr);
            EXPECT_EQ(Crypto::GetHMAC(key, message),
                      Base64::Encode(std::string_view(reinterpret_cast<const char*>(digest), length)))
                << "key " << keySize << ", message " << size;
        }
    }
    for (size_t size : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 4099}) {
        const std::string text = bytes(size);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        ASSERT_EQ(EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr), 1);
        char hex[2 * EVP_MAX_MD_SIZE + 1];
        for (unsigned int i = 0; i < length; ++i) std::snprintf(hex + 2 * i, 3, "%02X", digest[i]);
        EXPECT_EQ(Encryption::CalculateMD5Hash(text), std::string(hex, 2 * length)) << "message " << size;
    }
  }
  Engine::detail::Sha256HardwareRounds(true);
}

// The cipher (the crypto module's AES-256-GCM) against a published vector; any altered byte is refused.
TEST(AuthenticatedCipher, SealsAndOpensAsAes256GcmAndRefusesAlteredText) {
    // The 256-bit key case of the original GCM paper's test vectors (test case 15, without associated data).
    auto hex = [](std::string_view digits) {
        std::string out;
        for (size_t i = 0; i + 1 < digits.size(); i += 2) out += static_cast<char>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16));
        return out;
    };
    const std::string key = hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    const std::string nonce = hex("cafebabefacedbaddecaf888");
    const std::string plain = hex(
        "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525"
        "b16aedf5aa0de657ba637b391aafd255");
    const std::string expected = hex(
        "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838"
        "c5f61e6393ba7a0abcc9f662898015adb094dac5d93471bdec1a502270e3cc6c");
    ASSERT_EQ(AuthenticatedCipher::Seal(key, nonce, plain), expected);
    EXPECT_EQ(AuthenticatedCipher::Open(key, nonce, expected), plain);

    std::string altered = expected;
    altered[3] ^= 1;
    EXPECT_EQ(AuthenticatedCipher::Open(key, nonce, altered), std::nullopt);
    altered = expected;
    altered.back() ^= 1;  // the tag
    EXPECT_EQ(AuthenticatedCipher::Open(key, nonce, altered), std::nullopt);
    EXPECT_EQ(AuthenticatedCipher::Open(key, hex("cafebabefacedbaddecaf889"), expected), std::nullopt);
    EXPECT_EQ(AuthenticatedCipher::Open(key, nonce, expected.substr(0, 15)), std::nullopt);
    EXPECT_EQ(AuthenticatedCipher::Seal(key.substr(1), nonce, plain), std::nullopt);

    const std::optional<std::string> a = AuthenticatedCipher::RandomBytes(16), b = AuthenticatedCipher::RandomBytes(16);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 16u);
    EXPECT_NE(*a, *b);
}

TEST(Crypto, ConstantTimeEquals) {
    const std::string sig = Crypto::GetHMAC("key", "abc");
    EXPECT_TRUE(Crypto::ConstantTimeEquals(sig, Crypto::GetHMAC("key", "abc")));
    EXPECT_FALSE(Crypto::ConstantTimeEquals(sig, Crypto::GetHMAC("key", "abd")));
    EXPECT_FALSE(Crypto::ConstantTimeEquals(sig, sig.substr(0, 43)));
    EXPECT_TRUE(Crypto::ConstantTimeEquals("", ""));
}

TEST(TimeUtils, EpochClockAndCalendar) {
    Engine::Clock::SetFakeMs(1700000000123);
    EXPECT_EQ(TimeUtils::GetEpochTimeMills(), 1700000000123);
    Engine::Clock::ClearFake();

    // Expected values from `date -u -d @<seconds> '+%F %T %j %w'`.
    const struct {
        int64_t ms;
        DateTime expected;
    } cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 0, 1, 4}},
        {1700000000123, {2023, 11, 14, 22, 13, 20, 123, 318, 2}},
        {951782400000, {2000, 2, 29, 0, 0, 0, 0, 60, 2}},
        {-1, {1969, 12, 31, 23, 59, 59, 999, 365, 3}},
        {4102444799000, {2099, 12, 31, 23, 59, 59, 0, 365, 4}},
        {-62135596800000, {1, 1, 1, 0, 0, 0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeUtils::GetDateTimeFromEpochTime(c.ms), c.expected) << c.ms;
        EXPECT_EQ(TimeUtils::GetEpochTimeFromDateTime(c.expected), c.ms);
    }
}
