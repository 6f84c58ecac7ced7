// One save bucket's stored entry: the envelope JSON, its Base64 "data", the gzip inside and the JSON table
// it inflates to. The first byte chooses whether the rest is the whole entry or only the "data" member (so
// the fuzzer reaches the inner layers). An entry that loads is written back and reloaded to an equivalent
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
    const ZDCore::Utils::JsonValue loaded(bucket.GetData());
    bucket.SetValue("__probe", ZDCore::Utils::JsonValue(1));
    bucket.DeleteKey("__probe");
    if (bucket.NeedsSaveToDisk() && !bucket.SaveToDisk())
        return 0;  // a table the encoder refuses (logged) is not written; the old entry stays
    FuzzBucket again;
    again.LoadFromDisk();
    if (again.LoadedDamagedEntry()) BonkFuzz::Fail("save_bucket", "the bucket's own entry reads as damaged", entry);
    if (!ZDCore::Utils::JsonEquivalent(loaded, ZDCore::Utils::JsonValue(again.GetData())))
        BonkFuzz::Fail("save_bucket", "a written and reloaded bucket differs", entry);
    return 0;
}
