#pragma once
// A top-level backend record with an identity: every record type the factory creates is one. Its five
// document keys ("object_id", "object_type", "deleted_on", "created_on", "updated_on") come first in
// every document type's mapping table when the type calls ServerObjectDocument::AddMappings() first.
//
// Versions: a copy replaces the one held in the record store only when its "updated_on" is strictly later
// (and the held copy does not disable overwriting); equal stamps keep the held copy.
//
// Ownership: as ServerObjectBase; documents live in the record store (ServerCache) and are shared by the
// answers and consumers that read them.
#include <cstdint>
#include <string>

#include "server/ServerObjectBase.h"

namespace ZDServer::Requests {

/// Base of the top-level records (players, settings, products, ...).
class ServerObjectDocument : public ServerObjectBase {
public:
    std::string objectID;     ///< "object_id"
    std::string objectType;   ///< "object_type"
    int64_t deletedOn = 0;    ///< "deleted_on", epoch ms; kept as data only (the store never drops on it)
    int64_t createdOn = 0;    ///< "created_on", epoch ms
    int64_t updatedOn = 0;    ///< "updated_on", epoch ms; decides which copy the store keeps
    bool isTempObject = false;  ///< made locally (Initialise), not by the server; not mapped

    /// True when `other` is null or not a document; false when `other` disables overwriting; else true
    /// exactly when other->updatedOn < updatedOn.
    bool IsNewer(const ServerObjectBase* other) const override;
    /// Makes this a temporary record: isTempObject, objectID = generatedID, objectType = the factory's name
    /// for this record type (empty when unregistered).
    void Initialise(const std::string& generatedID) override;
    /// &objectID.
    const std::string* GetObjectID() const override;
    /// True for record types the store must never replace with a newer copy. Default false.
    virtual bool DisableOverwriteCache() const { return false; }

protected:
    /// The five document keys, none uploadable.
    void AddMappings() override;
    /// Fills only the five document keys.
    void ParseResponePartial(const JsonTable& responseData, bool initEmptyArrays) override;
};

}  // namespace ZDServer::Requests
