#include <gtest/gtest.h>

#include "core/Crypto.h"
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
