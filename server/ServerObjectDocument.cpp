/*
 * Gives top-level records their identity and version stamps, binds those five fields to JSON keys,
 * fills them from an answer and decides by "updated_on" whether one copy replaces another.
 */
#include "server/ServerObjectDocument.h"

#include "server/ServerObjectFactory.h"

namespace ZDServer::Requests {

bool ServerObjectDocument::IsNewer(const ServerObjectBase* other) const {
    auto held = dynamic_cast<const ServerObjectDocument*>(other);
    // A null pointer casts to null too, so one test covers both cases.
    if (!held) return true;
    if (held->DisableOverwriteCache()) return false;
    return held->updatedOn < updatedOn;
}

void ServerObjectDocument::Initialise(const std::string& generatedID) {
    isTempObject = true;
    objectID = generatedID;
    // typeid gives the most derived type, so a subclass finds only its own registration.
    objectType = ServerObjectFactory::GetObjectType(typeid(*this)).value_or("");
}

const std::string* ServerObjectDocument::GetObjectID() const { return &objectID; }

void ServerObjectDocument::AddMappings() {
    AddMapping("object_id", &ServerObjectDocument::objectID);
    AddMapping("object_type", &ServerObjectDocument::objectType);
    AddMapping("deleted_on", &ServerObjectDocument::deletedOn);
    AddMapping("created_on", &ServerObjectDocument::createdOn);
    AddMapping("updated_on", &ServerObjectDocument::updatedOn);
}

void ServerObjectDocument::ParseResponePartial(const JsonTable& responseData, bool) {
    // A missing or null key leaves its field as it was.
    auto read = [&](const char* key, auto& field) {
        if (const JsonValue* v = responseData.Find(key); v && !v->IsNull()) detail::ReadScalar(*v, field);
    };
    read("object_id", objectID);
    read("object_type", objectType);
    read("deleted_on", deletedOn);
    read("created_on", createdOn);
    read("updated_on", updatedOn);
}

}  // namespace ZDServer::Requests
