#pragma once
// Served records: documents nimbo-server hands out to every player (the settings document, cross-promotion
// ads and locations). Their content comes from files; this store gives each one its identity and its
// times, so "updated_on" moves only when the content really changed and a client's store takes the new copy.
//
// Ownership: borrows the Database; holds no state of its own. Thread-safe.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/Storage/Database.h"

namespace Nimbo {

/// One served record as stored.
struct RecordRow {
    std::string objectId;
    std::string objectType;
    std::string bodyJson;  ///< JSON text of the record's own members (without the identity and time keys)
    int64_t createdOn = 0;
    int64_t updatedOn = 0;
    int64_t deletedOn = 0;  ///< 0 while the record is served
};

/// One record to publish.
struct RecordInput {
    std::string objectId;
    std::string objectType;
    std::string bodyJson;
};

/// Reads and writes the records table.
class RecordStore {
public:
    explicit RecordStore(Database& database) : m_database(database) {}

    /// Publishes a complete set in one transaction: each record is added, or updated when its type or body
    /// differs (updated_on strictly later), and served again if it had been retired; every other record of
    /// one of `types` is retired (deleted_on = now). Returns the stored rows in input order, or nullopt on
    /// a database error.
    std::optional<std::vector<RecordRow>> Publish(const std::vector<RecordInput>& records,
                                                  const std::vector<std::string>& types, int64_t nowMs);
    /// The record, or nullopt.
    std::optional<RecordRow> Find(const std::string& objectId);

private:
    Database& m_database;
};

}  // namespace Nimbo
