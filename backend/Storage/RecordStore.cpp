/*
 * Publishes sets of records and looks single ones up by id. Publish upserts the given records,
 * then marks the live records of the listed types that were not among them as deleted, all in one
 * transaction, so readers see the whole change or none of it. Rows are marked and not removed, and
 * updated_on rises with each real change.
 */
#include "backend/Storage/RecordStore.h"

#include <unordered_set>

namespace Nimbo {
namespace {

constexpr const char* SELECT_RECORD =
    "SELECT object_id, object_type, body, created_on, updated_on, deleted_on FROM records WHERE object_id = ?1";

// Gives nullopt for a missing row and for a failed query alike. Retired records are found too,
// with deleted_on set.
std::optional<RecordRow> FindOn(Connection& db, const std::string& objectId) {
    Statement query(db, SELECT_RECORD);
    query.Bind(1, objectId);
    if (!query.Step()) return std::nullopt;
    return RecordRow{query.Text(0), query.Text(1), query.Text(2), query.Int(3), query.Int(4), query.Int(5)};
}

}  // namespace

std::optional<std::vector<RecordRow>> RecordStore::Publish(const std::vector<RecordInput>& records,
                                                           const std::vector<std::string>& types, int64_t nowMs) {
    std::vector<RecordRow> rows;
    const bool ok = m_database.Write([&](Connection& db) {
        // Write may run this function again after a lost race; rows from the earlier try must not
        // remain.
        rows.clear();
        std::unordered_set<std::string> published;
        for (const RecordInput& in : records) {
            {
                // An unchanged live record fails the WHERE and keeps its updated_on. Otherwise the
                // time always moves forward: with 1000 stored, a nowMs of 1500 gives 1500, and 900
                // gives 1001.
                Statement upsert(
                    db,
                    "INSERT INTO records (object_id, object_type, body, created_on, updated_on, deleted_on) "
                    "VALUES (?1, ?2, ?3, ?4, ?4, 0) "
                    "ON CONFLICT (object_id) DO UPDATE SET object_type = excluded.object_type, "
                    "body = excluded.body, updated_on = "
                    "CASE WHEN ?4 > records.updated_on THEN ?4 ELSE records.updated_on + 1 END, deleted_on = 0 "
                    "WHERE records.body != excluded.body OR records.object_type != excluded.object_type "
                    "OR records.deleted_on != 0");
                upsert.Bind(1, in.objectId).Bind(2, in.objectType).Bind(3, in.bodyJson).Bind(4, nowMs);
                upsert.Step();
                if (upsert.Failed()) return false;
            }
            // Read back because created_on and updated_on may differ from nowMs for a record that
            // existed before.
            auto row = FindOn(db, in.objectId);
            if (!row) return false;
            rows.push_back(std::move(*row));
            published.insert(in.objectId);
        }

        // A listed type with no published record has all its live records retired; types not
        // listed are left alone.
        for (const std::string& type : types) {
            std::vector<std::string> retire;
            {
                Statement query(db, "SELECT object_id FROM records WHERE object_type = ?1 AND deleted_on = 0");
                query.Bind(1, type);
                while (query.Step()) {
                    std::string id = query.Text(0);
                    if (!published.count(id)) retire.push_back(std::move(id));
                }
                // Step returns false at the end and on an error alike; unchecked, an error would
                // pass for a complete list.
                if (query.Failed()) return false;
            }
            for (const std::string& id : retire) {
                // With updated_on 2000 and nowMs 1500, deleted_on becomes 1500 and updated_on
                // 2001.
                Statement update(db,
                                 "UPDATE records SET deleted_on = ?1, "
                                 "updated_on = CASE WHEN ?1 > updated_on THEN ?1 ELSE updated_on + 1 END "
                                 "WHERE object_id = ?2");
                update.Bind(1, nowMs).Bind(2, id);
                update.Step();
                if (update.Failed()) return false;
            }
        }
        return true;
    });
    if (!ok) return std::nullopt;
    return rows;
}

std::optional<RecordRow> RecordStore::Find(const std::string& objectId) {
    auto db = m_database.Read();
    if (!db) return std::nullopt;
    return FindOn(*db, objectId);
}

}  // namespace Nimbo
