/*
 * Checks a player's consent answers, stores them and returns the resulting record. Put runs the
 * list through ParseConsentList, hands the elements to the consent store under the newer-wins
 * policy, and shapes the returned record with RecordTable. The handler keeps no state of its own
 * besides the store reference, so the merging of old and new answers rests with the store.
 */
#include "backend/Handlers/GdprHandler.h"

#include "backend/Ids.h"

namespace Nimbo {

JsonTable GdprHandler::RecordTable(const ConsentRecordRow& record) {
    JsonList consents;
    for (const ConsentElement& e : record.consents) {
        consents.emplace_back(JsonTable{{"consent_id", JsonValue(e.consentId)},
                                        {"status", JsonValue(e.status)},
                                        {"device_time", JsonValue(e.deviceTime)}});
    }
    return JsonTable{{"object_id", JsonValue(record.objectId)},
                     {"object_type", JsonValue(RECORD_TYPE)},
                     {"deleted_on", JsonValue(0)},
                     {"created_on", JsonValue(record.createdOn)},
                     {"updated_on", JsonValue(record.updatedOn)},
                     {"consents", JsonValue(std::move(consents))}};
}

// Appends to out as it goes: if the third element is bad, the first two are already there. Callers
// must discard out when this returns false, as Put does by failing at once.
bool GdprHandler::ParseConsentList(const JsonValue* list, bool allowAnyStatus, std::vector<ConsentElement>& out,
                                   std::string& error) {
    if (!list || !list->IsList()) {
        error = "\"consent_list\" must be a list";
        return false;
    }
    for (const JsonValue& entry : list->AsList()) {
        const JsonTable* t = entry.TryTable();
        const JsonValue* id = t ? t->Find("consent_id") : nullptr;
        const JsonValue* status = t ? t->Find("status") : nullptr;
        const JsonValue* time = t ? t->Find("device_time") : nullptr;
        // The checks rely on short-circuiting, since an entry that is no table leaves all three
        // pointers null.
        if (!id || !id->IsString() || id->AsString().empty() || !status || !status->IsString() || !time ||
            !time->IsInteger()) {
            error = "each consent needs \"consent_id\", \"status\" and an integer \"device_time\"";
            return false;
        }
        const std::string& s = status->AsString();
        if (!allowAnyStatus && s != "consented" && s != "refused") {
            error = "a consent's \"status\" is \"consented\" or \"refused\"";
            return false;
        }
        // Matters only with allowAnyStatus, because the check above already refuses an empty
        // status otherwise.
        if (s.empty()) {
            error = "a consent's \"status\" may not be empty";
            return false;
        }
        out.push_back({id->AsString(), s, time->AsInt64()});
    }
    return true;
}

ApiResult GdprHandler::Put(const ApiRequest& request) {
    if (request.object != "consent" || !request.action.empty()) return Fail(404, "no such resource");
    std::vector<ConsentElement> elements;
    std::string error;
    if (!ParseConsentList(request.args.Find("consent_list"), false, elements, error)) return Fail(400, error);

    // Passed by address below, so it has to outlive the Apply call.
    const WriteStamp stamp{request.RequestTime(), request.requestHash};
    // The callback supplies an id if the store asks for one, and yields an empty string when none
    // can be generated.
    auto record = m_consents.Apply(request.playerId, elements, ConsentStore::Policy::NewerWins, &stamp, request.nowMs,
                                   [] { return Ids::NewObjectId().value_or(std::string()); });
    if (!record) return Fail(500, "cannot store the consent");

    ApiAnswer answer;
    answer.code = 203;
    answer.message = "Updated";
    // The hit comes from the record the store returned, not from the request, so it shows what is
    // actually kept.
    answer.resources = JsonTable{{"hits", JsonValue(JsonTable{{record->objectId, JsonValue(RecordTable(*record))}})},
                                 {"order", JsonValue(JsonList{JsonValue(record->objectId)})},
                                 {"helper_objects", JsonValue::MakeTable()}};
    return answer;
}

}  // namespace Nimbo
