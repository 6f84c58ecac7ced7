/*
 * Turns the promotion list into one prepared answer, with ads as ordered hits and locations as
 * helper objects. Build gathers both lists through Collect, publishes them to the record store in
 * one call, and shapes the answer from the rows that come back rather than from the input. A
 * failed Build returns null with the reason in error. The endpoint's constructor only joins the
 * path and hands the source to its base class.
 */
#include "backend/Handlers/CrossPromotionHandler.h"

#include <unordered_set>

#include "core/Debugger.h"

namespace Nimbo {
namespace {

constexpr const char* AD_TYPE = "cross_promotion_ad";
constexpr const char* LOCATION_TYPE = "cross_promotion_location";

// The records of one list of the file; entries without a usable "object_id" or repeating one are skipped.
void Collect(const JsonTable& file, const char* key, const char* type, std::vector<RecordInput>& out,
             std::unordered_set<std::string>& seen, const std::string& path) {
    const JsonList* list = file.GetList(key);
    if (!list) return;
    for (const JsonValue& entry : *list) {
        const JsonTable* table = entry.TryTable();
        const std::string id = table ? table->GetString("object_id") : std::string();
        // insert records the id and tells whether it was new, so the first entry with an id wins.
        // The caller passes the same set for both lists: a location reusing the id of an ad is
        // skipped too.
        if (id.empty() || !seen.insert(id).second) {
            ZDCore::Debugger::Warning(path + ": skipped an entry of \"" + key + "\" without a unique \"object_id\"",
                                      ZDCore::Subsystem::Server);
            continue;
        }
        // The table pointer is not null here, because an entry that is no table got an empty id
        // and was skipped above.
        out.push_back({id, type, RecordBodyText(*table)});
    }
}

/// Publishes the ads and locations as records and prepares the answer around them.
class CrossPromotionSource final : public ContentSource {
public:
    CrossPromotionSource(RecordStore& records, std::string path)
        : ContentSource(std::move(path), "cross-promotion list"), m_records(records) {}

protected:
    std::shared_ptr<const PreparedResources> Build(const JsonValue* document, int64_t nowMs,
                                                   std::string& error) override {
        std::vector<RecordInput> inputs;
        // Without a document the inputs stay empty and Build still goes on, giving an answer with
        // no hits instead of an error.
        if (document) {
            const JsonTable* file = document->TryTable();
            if (!file) {
                error = "the list is not a JSON object";
                return nullptr;
            }
            std::unordered_set<std::string> seen;
            Collect(*file, "ads", AD_TYPE, inputs, seen, Path());
            Collect(*file, "locations", LOCATION_TYPE, inputs, seen, Path());
        }
        auto rows = m_records.Publish(inputs, {AD_TYPE, LOCATION_TYPE}, nowMs);
        if (!rows) {
            error = "cannot store the cross-promotion records";
            return nullptr;
        }
        JsonTable hits;
        JsonList order;
        JsonTable helpers;
        // Hits are keyed by id, so the order list is what carries the sequence of the ads. Ads A
        // and B give order [A, B], while a location adds nothing to it.
        for (const RecordRow& row : *rows) {
            if (row.objectType == AD_TYPE) {
                order.emplace_back(row.objectId);
                hits.Set(row.objectId, JsonValue(ServedRecordTable(row)));
            } else {
                helpers.Set(row.objectId, JsonValue(ServedRecordTable(row)));
            }
        }
        return PreparedResources::Make(JsonTable{{"hits", JsonValue(std::move(hits))},
                                                 {"order", JsonValue(std::move(order))},
                                                 {"helper_objects", JsonValue(std::move(helpers))}});
    }

private:
    RecordStore& m_records;
};

}  // namespace

CrossPromotionHandler::CrossPromotionHandler(RecordStore& records, const std::string& contentDir)
    : ContentEndpoint(std::make_unique<CrossPromotionSource>(records, contentDir + "/" + FILE_NAME)) {}

}  // namespace Nimbo
