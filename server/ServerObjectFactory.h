#pragma once
// Creates backend records from their "object_type" name. Record types are registered at start-up (the
// backend client registers the kit's types in a fixed order; a game may add its own first); a second
// registration of a name is ignored.
//
// Ownership: static for the process; holds one constructor per name. Guarded by a lock.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "server/ServerObjectDocument.h"

namespace ZDServer::Requests {

/// The object-type name → record type registry. Static only.
class ServerObjectFactory {
public:
    /// Makes a new, empty record.
    using Constructor = std::function<std::shared_ptr<ServerObjectDocument>()>;

    /// Registers T under `objectType` and declares T's mapping table; a known name is ignored (false).
    template <class T>
    static bool RegisterType(const std::string& objectType) {
        static_assert(std::is_base_of_v<ServerObjectDocument, T>,
                      "RegisterType: registered record types derive from ServerObjectDocument");
        if (!Register(objectType, typeid(T), [] { return std::make_shared<T>(); })) return false;
        T probe;
        probe.GetMappings();
        return true;
    }
    /// A new record for `objectType`, or null for an empty or unregistered name.
    static std::shared_ptr<ServerObjectDocument> CreateInstance(const std::string& objectType);
    /// True when `objectType` is registered.
    static bool IsRegistered(const std::string& objectType);
    /// The first name registered for exactly `type`, or nullopt.
    static std::optional<std::string> GetObjectType(const std::type_info& type);
    /// True when `type` is exactly the type of some registered name.
    static bool IsRegisteredType(const std::type_info& type);
    /// Forgets a name (tests that register a stand-in type and must not leave it behind).
    static void Unregister(const std::string& objectType);

private:
    static bool Register(const std::string& objectType, const std::type_info& type, Constructor make);
};

}  // namespace ZDServer::Requests
