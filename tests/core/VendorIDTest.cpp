// The vendor id: the device id's MD5 when the device has one, the prefixed fallback when it has none, and
// the stored id from then on.
#include "core/VendorID.h"

#include <gtest/gtest.h>

#include <cctype>

#include "core/Crypto.h"
#include "core/SaveDataManager.h"
#include "engine/SystemInfo.h"
#include "tests/core/KitFixture.h"

using ZDCore::VendorID;

namespace {

class VendorIDTest : public BonkTest::KitFixture {
protected:
    void TearDown() override {
        Engine::SystemInfo::SetDeviceUniqueIdentifierForTests("");
        KitFixture::TearDown();
    }
};

bool IsUpperHex(const std::string& s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return false;
    return true;
}

TEST_F(VendorIDTest, DeviceIdHashIsStoredAndThenServedFromTheStore) {
    Engine::SystemInfo::SetDeviceUniqueIdentifierForTests("0123456789abcdef0123456789abcdef");
    ZDCore::SaveDataManager store;
    ASSERT_TRUE(store.Initialise(nullptr));
    std::string id = VendorID::get(&store);
    EXPECT_EQ(id, ZDCore::Utils::Encryption::CalculateMD5Hash("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(IsUpperHex(id));
    EXPECT_EQ(store.GetString("vendor_id", "", ""), id);
    Engine::SystemInfo::SetDeviceUniqueIdentifierForTests("another-device");
    EXPECT_EQ(VendorID::get(&store), id);  // stored: the device id is not asked again
}

TEST_F(VendorIDTest, WithoutADeviceIdTheFallbackIsPrefixedAndRandom) {
    Engine::SystemInfo::SetDeviceUniqueIdentifierForTests("n/a");
    std::string a = VendorID::get(nullptr);
    std::string b = VendorID::get(nullptr);
    const std::string prefix = "com.zandor.plommerix:";
    ASSERT_EQ(a.rfind(prefix, 0), 0u) << a;
    EXPECT_EQ(a.size(), prefix.size() + 32);
    EXPECT_TRUE(IsUpperHex(a.substr(prefix.size())));
    EXPECT_NE(a, b);  // nothing stored without a store, and the random part differs
}

}  // namespace
