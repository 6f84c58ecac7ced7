#pragma once
// PUT "gdpr"/"consent": the player's consent answers, args {"consent_list": [{"consent_id": text,
// "status": "consented" | "refused", "device_time": epoch ms}, ...]}. Each element is kept per consent id; an
// element older (by device_time) than the stored one is ignored, so a late resend cannot undo a later answer.
// The answer's hit is the player's consent record (record type "gdpr_consent_record").
//
// Ownership: borrows the consent store. Thread-safe.
#include "backend/Api.h"
#include "backend/Storage/ConsentStore.h"

namespace Nimbo {

/// The consent endpoint.
class GdprHandler {
public:
    /// The record type of consent records.
    static constexpr const char* RECORD_TYPE = "gdpr_consent_record";

    explicit GdprHandler(ConsentStore& consents) : m_consents(consents) {}

    /// A consent record as the client receives it.
    static JsonTable RecordTable(const ConsentRecordRow& record);

    /// Reads a "consent_list" value into elements; false (with `error`) when it is not a list of valid
    /// elements. `allowAnyStatus` admits statuses other than "consented" and "refused" (the operator's).
    static bool ParseConsentList(const JsonValue* list, bool allowAnyStatus, std::vector<ConsentElement>& out,
                                 std::string& error);

    /// PUT "gdpr"/"consent".
    ApiResult Put(const ApiRequest& request);

private:
    ConsentStore& m_consents;
};

}  // namespace Nimbo
