#pragma once
// The players' economies: each player's bank and inventory balances and the log of the mutations applied to
// them, with the three records the client holds ("bank", "base_inventory", "mutation_history_data").
//
// Rules:
//  - A player's accounts are opened the first time the player's economy is touched, in the same transaction,
//    with the bank holding the currencies' gifts at registration; so every player starts with the gift once.
//  - A mutation is applied only when its index is above the player's highest applied index, and at most once
//    (the log's key is player + mutation index): a replayed or overlapping upload changes nothing more. The
//    mutations of one upload are applied in one transaction: all of them, or (a balance leaving the 32-bit
//    range) none.
//  - Every balance equals the sum of the applied mutations of its code plus its gift.
//  - A record's "updated_on" moves strictly later whenever it changes, so a client's copy is replaced.
//
// Ownership: borrows the Database; holds no state of its own. Thread-safe.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/Storage/Database.h"

namespace Nimbo {

/// One account record as stored.
struct EconomyAccount {
    std::string objectId;
    int64_t createdOn = 0;
    int64_t updatedOn = 0;
    std::map<std::string, int64_t> balances;  ///< code -> amount (bank and inventory)
};

/// A player's economy as stored.
struct EconomyState {
    EconomyAccount bank;
    EconomyAccount inventory;
    EconomyAccount history;
    int64_t currentMutationIndex = 0;  ///< highest applied index (0: none)
};

/// One mutation of an upload (already checked by the handler).
struct EconomyMutation {
    int64_t mutationIndex = 0;
    bool bank = true;  ///< a currency ("bank"), else an inventory item ("base_inventory")
    std::string code;
    int64_t amount = 0;
    std::string description;
};

/// One applied mutation as the log holds it.
struct LoggedMutation {
    int64_t mutationIndex = 0;
    std::string objectType;  ///< "bank" or "base_inventory"
    std::string code;
    int64_t amount = 0;
    std::string description;
    int64_t appliedOn = 0;
};

/// Reads and writes the economy tables.
class EconomyStore {
public:
    /// Object types of the account records.
    static constexpr const char* BANK = "bank";
    static constexpr const char* INVENTORY = "base_inventory";
    static constexpr const char* HISTORY = "mutation_history_data";

    explicit EconomyStore(Database& database) : m_database(database) {}

    /// The player's economy, opening its accounts (with `gifts`: currency code -> amount) first when needed.
    /// Nullopt on a database error.
    std::optional<EconomyState> Get(const std::string& playerId, const std::map<std::string, int64_t>& gifts,
                                    int64_t nowMs);

    /// The player's economy and its mutation log (by index) as stored, opening nothing: `state` stays empty
    /// for a player whose economy was never touched. False on a database error.
    bool Export(const std::string& playerId, std::optional<EconomyState>& state, std::vector<LoggedMutation>& log);

    /// Outcome of Apply.
    enum class Outcome { Applied, OutOfRange, Failed };
    /// Applies the mutations above the stored index in one transaction (see the file comment); `state` is the
    /// economy afterwards (Applied). Durable before it returns.
    Outcome Apply(const std::string& playerId, const std::map<std::string, int64_t>& gifts,
                  const std::vector<EconomyMutation>& mutations, int64_t nowMs, EconomyState& state);

private:
    Database& m_database;
};

}  // namespace Nimbo
