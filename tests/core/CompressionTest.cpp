/*
 * Exercises the Base64 codec and the gzip helpers that build on it. CompressStringGZip packs text
 * with gzip and then turns it into Base64; DecompressStringGZip undoes the two layers in reverse
 * and gives no value if either is damaged. GZip and GUnzip work on the raw bytes, which lets the
 * tests alter chosen positions or set a size cap. Two tests compare against the command-line
 * tools, because a round trip alone would not notice a format that only this code can read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/Base64.h"
#include "core/Compression.h"

using namespace ZDCore::Utils;

TEST(Base64, KnownVectorsAndRejections) {
    // The lengths cover all three endings: no padding, one "=" and two. The last entry holds a
    // zero byte, hence the explicit length 3; its bits split into 62, 63, 60 and 0, which gives
    // "+/8A" and so reaches both symbols of the alphabet.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\xFB\xFF\x00", 3), "+/8A"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(Base64::Encode(bytes), text);
        EXPECT_EQ(Base64::Decode(text), bytes) << text;
    }
    EXPECT_EQ(Base64::Decode("Zm9v\r\nYmFy"), "foobar");  // line breaks are skipped
    for (const char* bad : {"Zm9", "Zm9vY", "Zg=", "Z===", "Zg==Zg==", "Zm9v-A==", "Zm=v"})
        EXPECT_FALSE(Base64::Decode(bad).has_value()) << bad;
    // The explicit length 8 keeps the zero byte and what follows in the view. As a plain C string
    // it would end after "Zm9v" and decode without complaint.
    EXPECT_FALSE(Base64::Decode(std::string_view("Zm9v\0AAA", 8)).has_value());
}

TEST(Compression, RoundTrips) {
    // The fixed seed gives the same noise on every run. Noise hardly compresses while the million
    // "x" shrink to almost nothing, so both extremes of output size are covered.
    std::mt19937 rng(7);
    std::string noise(300000, '\0');
    for (auto& c : noise) c = static_cast<char>(rng());
    const std::string cases[] = {"", "a", R"({"version":1, "compressed":true})", "h\xC3\xA9llo \xF0\x9F\x98\x80",
                                 std::string(1 << 20, 'x'), noise};
    std::vector<std::string> packed;
    for (const auto& text : cases) {
        packed.push_back(Compression::CompressStringGZip(text));
        // Even empty text gives output, since gzip always writes a header and a trailer.
        ASSERT_FALSE(packed.back().empty());
        EXPECT_EQ(Compression::DecompressStringGZip(packed.back()), text) << text.size();
    }
    // The same text gives the same bytes whatever was compressed before it on this thread, and on a thread
    // that compressed nothing yet.
    for (size_t i = std::size(cases); i-- > 0;)
        EXPECT_EQ(Compression::CompressStringGZip(cases[i]), packed[i]) << cases[i].size();
    std::string onOtherThread;
    std::thread([&] { onOtherThread = Compression::CompressStringGZip(cases[2]); }).join();
    EXPECT_EQ(onOtherThread, packed[2]);
}

TEST(Compression, ReadsGzipMadeByTheCommandLine) {
    // printf 'Bonkaroo save bucket: {"a":1, "b":"\u00e9"}' | gzip -n | base64 -w0
    const char* golden = "H4sIAAAAAAAAA3PKz8tOLMrPVyhOLEtVSCpNzk4tsVKoVkpUsjLUUVBKUrJSiik1MEi1VKoFADl7qrcrAAAA";
    // Only reading is compared with the golden text. Another compressor may pack the same text
    // into different bytes, so comparing packed output would be too strict.
    EXPECT_EQ(Compression::DecompressStringGZip(golden), R"(Bonkaroo save bucket: {"a":1, "b":"\u00e9"})");
}

TEST(Compression, OutputReadsWithTheCommandLine) {
    if (std::system("command -v gunzip >/dev/null 2>&1 && command -v base64 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "base64/gunzip not installed";
    const std::string text = "line one\nline two \xC3\xA9\n";
    // The random part of the name keeps test runs at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bonk_gzip_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                      std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before the shell reads it.
    std::ofstream(dir / "in.b64") << Compression::CompressStringGZip(text);
    const std::string cmd = "base64 -d '" + (dir / "in.b64").string() + "' | gunzip > '" + (dir / "out").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "out", std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, text);
    std::filesystem::remove_all(dir);
}

TEST(Compression, DamagedInputFailsWithoutPartialText) {
    const std::string packed = *Compression::GZip(std::string(5000, 'q') + "tail");
    std::string badCrc = packed;
    // The trailer is 8 bytes, the CRC-32 and then the length, so the sixth byte from the end
    // belongs to the checksum while the data itself stays intact.
    badCrc[badCrc.size() - 6] ^= 0x55;  // inside the CRC-32 of the trailer
    std::string badData = packed;
    // A gzip header without optional fields takes 10 bytes, so index 12 lies in the deflate data.
    badData[12] ^= 0xFF;
    const std::pair<const char*, std::string> cases[] = {
        {"not Base64", "not*base64!"},
        {"Base64 but not gzip", Base64::Encode("plain text, no gzip header")},
        {"truncated stream", Base64::Encode(packed.substr(0, packed.size() / 2))},
        {"missing trailer", Base64::Encode(packed.substr(0, packed.size() - 4))},
        {"bad checksum", Base64::Encode(badCrc)},
        {"corrupt deflate data", Base64::Encode(badData)},
        {"trailing garbage", Base64::Encode(packed + "xyz")},
        {"empty", ""},
    };
    // The result must be no value at all, even where many of the 5000 "q" could be inflated before
    // the damage is met.
    for (const auto& [name, text] : cases) EXPECT_FALSE(Compression::DecompressStringGZip(text).has_value()) << name;
    // Two members back to back are one valid stream, as gunzip reads them.
    EXPECT_EQ(Compression::GUnzip(*Compression::GZip("ab") + *Compression::GZip("cd")), "abcd");
}

TEST(Compression, InflatedSizeIsCapped) {
    const std::string bomb = *Compression::GZip(std::string(1 << 20, '\0'));  // ~1 KB in, 1 MB out
    EXPECT_LT(bomb.size(), 4096u);
    // One byte below the real size of 1048576 is already refused, and the text is not cut to fit.
    EXPECT_FALSE(Compression::GUnzip(bomb, (1 << 20) - 1).has_value());
    EXPECT_EQ(Compression::GUnzip(bomb, 1 << 20).value_or("").size(), 1u << 20);  // exactly at the cap is fine
}
