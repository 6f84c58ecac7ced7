// One save bucket's stored entry: the envelope JSON, its Base64 "data", the gzip inside and the JSON table
// it inflates to. The first byte chooses whether the rest is the whole entry or only the "data" member (so
// the fuzzer reaches the inner layers). An entry that loads is written back and reloaded, twice, to the same
// table; a damaged one leaves the bucket empty with the text kept under "<key>.corrupt".
#include <cstdint>
#include <string>

#include "core/BucketBase.h"
#include "core/JsonSerializer.h"
#include "engine/Preferences.h"
#include "fuzz/FuzzCheck.h"

namespace {
class FuzzBucket final : public ZDCore::BucketBase {
public:
    std::string GetBucketKey() const override { return "BUCKET_FUZZ"; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const bool once = [] {
        Engine::Preferences::ResetForTests(BonkFuzz::ScratchFolder() + "/bucket");
        return true;
    }();
    (void)once;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string entry(rest);
    if (data[0] & 1) {
        std::string quoted = *ZDCore::Utils::JsonSerializer::JsonEncode(ZDCore::Utils::JsonValue(std::string(rest)));
        entry = R"({"version": "1", "compressed": true, "data": )" + quoted + "}";
    }
    Engine::Preferences::DeleteAll();
    Engine::Preferences::SetString("BUCKET_FUZZ", entry);

    FuzzBucket bucket;
    bucket.LoadFromDisk();
    if (bucket.LoadedDamagedEntry()) {
        if (!bucket.GetData().empty()) BonkFuzz::Fail("save_bucket", "a damaged entry left values", entry);
        if (Engine::Preferences::GetString("BUCKET_FUZZ.corrupt", "") != entry)
            BonkFuzz::Fail("save_bucket", "a damaged entry was not kept aside", entry);
        return 0;
    }
    // Written back and reloaded twice: the second reload equals the first (the first write may normalise
    // text that is not UTF-8, which the game never writes).
    const auto rewrite = [&](FuzzBucket& from, FuzzBucket& to) {
        if (!from.GetData().empty()) {
            const auto& [key, value] = *from.GetData().begin();
            from.SetValue(std::string(key), ZDCore::Utils::JsonValue(value));  // an equal value marks the bucket
        }
        if (from.NeedsSaveToDisk() && !from.SaveToDisk()) return false;  // refused by the encoder (logged)
        to.LoadFromDisk();
        if (to.LoadedDamagedEntry()) BonkFuzz::Fail("save_bucket", "the bucket's own entry reads as damaged", entry);
        return true;
    };
    FuzzBucket second, third;
    if (!rewrite(bucket, second)) return 0;
    const ZDCore::Utils::JsonValue secondData(second.GetData());
    if (!rewrite(second, third)) BonkFuzz::Fail("save_bucket", "a reloaded bucket cannot be written", entry);
    if (!ZDCore::Utils::JsonEquivalent(secondData, ZDCore::Utils::JsonValue(third.GetData())))
        BonkFuzz::Fail("save_bucket", "writing and reloading is not a fixed point", entry);
    return 0;
}
