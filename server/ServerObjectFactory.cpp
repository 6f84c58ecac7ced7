/*
 * Keeps one process-wide list of record types and searches it both ways: from name to constructor
 * and from C++ type to name. Names are unique in it, while a type may appear under several. Each
 * lookup or change runs under one mutex.
 */
#include "server/ServerObjectFactory.h"

#include <mutex>

namespace ZDServer::Requests {

namespace {
struct Registration {
    std::string name;
    std::type_index type;
    ServerObjectFactory::Constructor make;
};
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}
// Registration order matters for GetObjectType (the first name of a type wins); the lists are short.
std::vector<Registration>& Registrations() {
    static std::vector<Registration> list;
    return list;
}
// Call with Lock() held; the pointer refers into the vector, so a later push_back or erase can
// invalidate it.
const Registration* FindName(const std::string& name) {
    for (const auto& r : Registrations())
        if (r.name == name) return &r;
    return nullptr;
}
}  // namespace

bool ServerObjectFactory::Register(const std::string& objectType, const std::type_info& type, Constructor make) {
    std::lock_guard<std::mutex> guard(Lock());
    if (FindName(objectType)) return false;
    Registrations().push_back(Registration{objectType, std::type_index(type), std::move(make)});
    return true;
}

std::shared_ptr<ServerObjectDocument> ServerObjectFactory::CreateInstance(const std::string& objectType) {
    Constructor make;
    {
        std::lock_guard<std::mutex> guard(Lock());
        const Registration* r = objectType.empty() ? nullptr : FindName(objectType);
        if (!r) return nullptr;
        // Copied so that it can run after the lock is released: std::mutex is not recursive, and a
        // constructor that called back into the factory would deadlock.
        make = r->make;
    }
    return make();
}

bool ServerObjectFactory::IsRegistered(const std::string& objectType) {
    std::lock_guard<std::mutex> guard(Lock());
    return FindName(objectType) != nullptr;
}

std::optional<std::string> ServerObjectFactory::GetObjectType(const std::type_info& type) {
    std::lock_guard<std::mutex> guard(Lock());
    // With a type registered as "a" and then "b", this gives "a"; once "a" is unregistered, it
    // gives "b".
    for (const auto& r : Registrations())
        if (r.type == std::type_index(type)) return r.name;
    return std::nullopt;
}

bool ServerObjectFactory::IsRegisteredType(const std::type_info& type) { return GetObjectType(type).has_value(); }

void ServerObjectFactory::Unregister(const std::string& objectType) {
    std::lock_guard<std::mutex> guard(Lock());
    auto& list = Registrations();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->name == objectType) {
            list.erase(it);
            return;
        }
    }
}

}  // namespace ZDServer::Requests
