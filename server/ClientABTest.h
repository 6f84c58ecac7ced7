#pragma once
// The client A/B test definitions: a list of tests, each with its backend id and weighted groups. The
// game ships them as a JSON asset ({"clientABTests": [{"optimusID", "assignPlayers", "groups":
// [{"clientID", "weight"}, ...]}, ...]}) that the backend configuration (ServerInterface) loads.
//
// Ownership: plain values; the definitions are owned by the backend configuration.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZDServer::ClientAB {

/// One group of a test.
struct ClientABTestGroup {
    std::string clientID;  ///< the value the game reads back
    float weight = 0.f;    ///< relative share
};

/// One test.
struct ClientABTest {
    bool assignPlayers = true;  ///< new players get a group
    std::string optimusID;      ///< the test's id on the backend; an empty id is ignored
    std::vector<ClientABTestGroup> groups;
};

/// The definitions asset.
struct ClientABTestScriptable {
    std::vector<ClientABTest> clientABTests;

    /// The definitions in `json` (see the file comment); nullopt (logged) for text that is not such a
    /// table. Entries of the wrong kind are skipped; a negative or non-finite weight counts as 0.
    static std::optional<ClientABTestScriptable> FromJson(std::string_view json);
    /// The definitions of the asset at `resourcePath` (Resources::LoadText), or nullopt.
    static std::optional<ClientABTestScriptable> Load(const std::string& resourcePath);
};

}  // namespace ZDServer::ClientAB
