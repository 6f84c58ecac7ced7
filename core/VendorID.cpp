#include "core/VendorID.h"

#include <cstdio>

#include "core/Crypto.h"
#include "core/SaveDataManager.h"
#include "core/SystemBuckets.h"
#include "core/TimeUtils.h"
#include "core/Umbrella.h"
#include "engine/Random.h"
#include "engine/SystemInfo.h"

namespace ZDCore {

namespace {

// The invariant-culture text of a float in [0, 1] as the kit has always written it: up to 7 significant
// digits, no exponent for this range.
std::string FloatText(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
    return buf;
}

}  // namespace

std::string VendorID::get() {
    auto* core = Umbrella::Instance().Core();
    return get(core ? core->GetSaveDataManager() : nullptr);
}

std::string VendorID::get(SaveDataManager* store) {
    if (store) {
        std::string stored = store->GetString(BucketDevice::VENDOR_ID, "", "");
        if (!stored.empty()) return stored;
    }
    const std::string& device = Engine::SystemInfo::DeviceUniqueIdentifier();
    std::string id;
    if (device != "n/a") {
        id = Utils::Encryption::CalculateMD5Hash(device);
    } else {
        std::string seed = std::to_string(Utils::TimeUtils::GetEpochTimeMills()) + FloatText(Engine::Random::Value());
        id = "com.zandor.plommerix:" + Utils::Encryption::CalculateMD5Hash(seed);
    }
    if (store) store->SetString(BucketDevice::VENDOR_ID, "", id);
    return id;
}

}  // namespace ZDCore
