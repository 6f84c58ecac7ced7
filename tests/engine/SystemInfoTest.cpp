// The device identifier: derived from the machine id, stable, never the raw id.
#include "engine/SystemInfo.h"
#include "tests/engine/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>


namespace fs = std::filesystem;
using Engine::SystemInfo;

namespace {

// Points the identifier code at a throwaway machine-id file, so the digest checks do not depend on
// the host's own id.
class SystemInfoTest : public ::testing::Test {
protected:
    // The override is held by SystemInfo, not by the fixture, so it is dropped here before another
    // test reads the identifier.
    void TearDown() override { SystemInfo::SetDeviceUniqueIdentifierForTests(""); }
    // Overwrites the same file on each call, then reads it back through the code under test. The
    // stream is a temporary, so it is flushed and closed at the end of its statement, before the
    // file is read.
    std::string IdFor(const std::string& content) {
        const fs::path file = m_root / "machine-id";
        std::ofstream(file, std::ios::trunc) << content;
        return SystemInfo::IdentifierFromMachineIdFile(file.string());
    }
    BonkTest::TempFolder m_temp{"bonk-sysinfo"};
    // Must stay declared after m_temp: members are built in declaration order and this one copies
    // its path.
    const fs::path m_root = m_temp.Path();
};

TEST_F(SystemInfoTest, IdentifierIsASaltedDigestOfTheMachineId) {
    // Reference digests: the first 16 bytes of SHA-256("bonkaroo.device-id.v1:" + id). The second id
    // makes the salted input exactly 56 bytes, where the padding spills into a second block.
    EXPECT_EQ(IdFor("0123456789abcdef0123456789abcdef\n"), "c2dd87d0c392e2da369533f7c7ca60c3");
    EXPECT_EQ(IdFor("0123456789abcdef0123456789abcdef01"), "915749e1ac81e34bdce3a799e6bda477");
    // Blanks and line ends around the id are stripped before hashing, so the digest equals the
    // first one.
    EXPECT_EQ(IdFor("  0123456789abcdef0123456789abcdef \r\n"), "c2dd87d0c392e2da369533f7c7ca60c3");
    EXPECT_NE(IdFor("0123456789abcdef0123456789abcdee"), "c2dd87d0c392e2da369533f7c7ca60c3");
}

TEST_F(SystemInfoTest, MissingOrEmptyMachineIdAnswersNotAvailable) {
    EXPECT_EQ(SystemInfo::IdentifierFromMachineIdFile((m_root / "absent").string()), "n/a");
    EXPECT_EQ(IdFor(""), "n/a");
    EXPECT_EQ(IdFor(" \n\n"), "n/a");
}

TEST_F(SystemInfoTest, DeviceIdentifierIsStableAndCanBeOverridden) {
    const std::string id = SystemInfo::DeviceUniqueIdentifier();
    EXPECT_EQ(SystemInfo::DeviceUniqueIdentifier(), id);
    if (fs::exists("/etc/machine-id")) {
        EXPECT_EQ(id, SystemInfo::IdentifierFromMachineIdFile("/etc/machine-id"));
        std::ifstream in("/etc/machine-id");
        std::string raw;
        std::getline(in, raw);
        // Searching for an empty string returns 0, not npos, so a blank first line would fail the
        // check without this guard.
        if (!raw.empty()) {
            EXPECT_EQ(id.find(raw), std::string::npos);
        }
    }
    SystemInfo::SetDeviceUniqueIdentifierForTests("device-b");
    EXPECT_EQ(SystemInfo::DeviceUniqueIdentifier(), "device-b");
    SystemInfo::SetDeviceUniqueIdentifierForTests("");
    EXPECT_EQ(SystemInfo::DeviceUniqueIdentifier(), id);
}

}  // namespace
