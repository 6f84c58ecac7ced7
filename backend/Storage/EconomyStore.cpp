#include "backend/Storage/EconomyStore.h"

#include <algorithm>
#include <climits>

#include "backend/Ids.h"

namespace Nimbo {
namespace {

constexpr const char* ACCOUNT_TYPES[] = {EconomyStore::BANK, EconomyStore::INVENTORY, EconomyStore::HISTORY};

bool HasAccounts(Connection& db, const std::string& playerId, bool& has) {
    Statement query(db, "SELECT COUNT(*) FROM economy_accounts WHERE player_id = ?1");
    query.Bind(1, playerId);
    has = query.Step() && query.Int(0) == 3;
    return !query.Failed();
}

// Opens the missing accounts; the gift goes in with the bank account only when this call created it.
bool EnsureAccounts(Connection& db, const std::string& playerId, const std::map<std::string, int64_t>& gifts,
                    int64_t nowMs) {
    for (const char* type : ACCOUNT_TYPES) {
        const std::optional<std::string> id = Ids::NewObjectId();
        if (!id) return false;
        Statement insert(db,
                         "INSERT INTO economy_accounts (player_id, object_type, object_id, mutation_index, created_on, "
                         "updated_on) VALUES (?1, ?2, ?3, 0, ?4, ?4) ON CONFLICT DO NOTHING");
        insert.Bind(1, playerId).Bind(2, type).Bind(3, *id).Bind(4, nowMs);
        if (!insert.Run()) return false;
        if (db.Changes() == 0 || std::string(type) != EconomyStore::BANK) continue;
        for (const auto& [code, amount] : gifts) {
            if (amount == 0) continue;
            Statement gift(db, "INSERT INTO economy_balances (player_id, object_type, code, amount) VALUES (?1, ?2, ?3, ?4)");
            gift.Bind(1, playerId).Bind(2, EconomyStore::BANK).Bind(3, code).Bind(4, amount);
            if (!gift.Run()) return false;
        }
    }
    return true;
}

std::optional<EconomyState> Load(Connection& db, const std::string& playerId) {
    EconomyState state;
    int found = 0;
    {
        Statement query(db, "SELECT object_type, object_id, mutation_index, created_on, updated_on "
                            "FROM economy_accounts WHERE player_id = ?1");
        query.Bind(1, playerId);
        while (query.Step()) {
            const std::string type = query.Text(0);
            EconomyAccount* account = type == EconomyStore::BANK        ? &state.bank
                                      : type == EconomyStore::INVENTORY ? &state.inventory
                                      : type == EconomyStore::HISTORY   ? &state.history
                                                                        : nullptr;
            if (!account) continue;
            ++found;
            account->objectId = query.Text(1);
            account->createdOn = query.Int(3);
            account->updatedOn = query.Int(4);
            if (account == &state.history) state.currentMutationIndex = query.Int(2);
        }
        if (query.Failed() || found != 3) return std::nullopt;
    }
    Statement balances(db, "SELECT object_type, code, amount FROM economy_balances WHERE player_id = ?1 ORDER BY code");
    balances.Bind(1, playerId);
    while (balances.Step()) {
        EconomyAccount& account = balances.Text(0) == EconomyStore::BANK ? state.bank : state.inventory;
        account.balances[balances.Text(1)] = balances.Int(2);
    }
    if (balances.Failed()) return std::nullopt;
    return state;
}

bool Touch(Connection& db, const std::string& playerId, const char* type, int64_t nowMs) {
    Statement bump(db, "UPDATE economy_accounts SET updated_on = "
                       "CASE WHEN ?1 > updated_on THEN ?1 ELSE updated_on + 1 END WHERE player_id = ?2 AND object_type = ?3");
    bump.Bind(1, nowMs).Bind(2, playerId).Bind(3, type);
    return bump.Run();
}

}  // namespace

std::optional<EconomyState> EconomyStore::Get(const std::string& playerId, const std::map<std::string, int64_t>& gifts,
                                              int64_t nowMs) {
    {
        auto db = m_database.Read();
        if (!db) return std::nullopt;
        bool has = false;
        if (!HasAccounts(*db, playerId, has)) return std::nullopt;
        if (has) return Load(*db, playerId);
    }
    std::optional<EconomyState> state;
    const bool ok = m_database.Write([&](Connection& db) {
        state.reset();
        if (!EnsureAccounts(db, playerId, gifts, nowMs)) return false;
        state = Load(db, playerId);
        return state.has_value();
    }, Durability::Full);
    if (!ok) return std::nullopt;
    return state;
}

bool EconomyStore::Export(const std::string& playerId, std::optional<EconomyState>& state,
                          std::vector<LoggedMutation>& log) {
    state.reset();
    log.clear();
    auto db = m_database.Read();
    if (!db) return false;
    bool has = false;
    if (!HasAccounts(*db, playerId, has)) return false;
    if (!has) return true;
    state = Load(*db, playerId);
    if (!state) return false;
    Statement query(*db, "SELECT mutation_index, object_type, code, amount, description, applied_on FROM mutation_log "
                         "WHERE player_id = ?1 ORDER BY mutation_index");
    query.Bind(1, playerId);
    while (query.Step()) {
        log.push_back({query.Int(0), query.Text(1), query.Text(2), query.Int(3), query.Text(4), query.Int(5)});
    }
    return !query.Failed();
}

EconomyStore::Outcome EconomyStore::Apply(const std::string& playerId, const std::map<std::string, int64_t>& gifts,
                                          const std::vector<EconomyMutation>& mutations, int64_t nowMs,
                                          EconomyState& state) {
    std::vector<EconomyMutation> ordered = mutations;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const EconomyMutation& a, const EconomyMutation& b) { return a.mutationIndex < b.mutationIndex; });
    Outcome outcome = Outcome::Failed;
    const bool ok = m_database.Write([&](Connection& db) {
        outcome = Outcome::Failed;
        if (!EnsureAccounts(db, playerId, gifts, nowMs)) return false;
        int64_t stored = 0;
        {
            Statement query(db, "SELECT mutation_index FROM economy_accounts WHERE player_id = ?1 AND object_type = ?2");
            query.Bind(1, playerId).Bind(2, HISTORY);
            if (!query.Step()) return false;
            stored = query.Int(0);
        }
        int64_t highest = stored;
        bool bankChanged = false, inventoryChanged = false;
        for (const EconomyMutation& m : ordered) {
            if (m.mutationIndex <= stored) continue;
            const char* type = m.bank ? BANK : INVENTORY;
            // The log's key admits each index once, whichever server or copy of the upload gets here first.
            Statement log(db, "INSERT INTO mutation_log (player_id, mutation_index, object_type, code, amount, "
                              "description, applied_on) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT DO NOTHING");
            log.Bind(1, playerId).Bind(2, m.mutationIndex).Bind(3, type).Bind(4, m.code).Bind(5, m.amount)
                .Bind(6, m.description).Bind(7, nowMs);
            if (!log.Run()) return false;
            if (db.Changes() == 0) continue;
            Statement add(db, "INSERT INTO economy_balances (player_id, object_type, code, amount) VALUES (?1, ?2, ?3, ?4) "
                              "ON CONFLICT (player_id, object_type, code) DO UPDATE SET "
                              "amount = economy_balances.amount + excluded.amount");
            add.Bind(1, playerId).Bind(2, type).Bind(3, m.code).Bind(4, m.amount);
            if (!add.Run()) return false;
            Statement check(db, "SELECT amount FROM economy_balances WHERE player_id = ?1 AND object_type = ?2 AND code = ?3");
            check.Bind(1, playerId).Bind(2, type).Bind(3, m.code);
            if (!check.Step()) return false;
            const int64_t balance = check.Int(0);
            if (balance > INT32_MAX || balance < INT32_MIN) {
                outcome = Outcome::OutOfRange;
                return false;  // undoes the whole upload
            }
            (m.bank ? bankChanged : inventoryChanged) = true;
            highest = std::max(highest, m.mutationIndex);
        }
        if (highest > stored) {
            Statement index(db, "UPDATE economy_accounts SET mutation_index = ?1 WHERE player_id = ?2 AND object_type = ?3");
            index.Bind(1, highest).Bind(2, playerId).Bind(3, HISTORY);
            if (!index.Run() || !Touch(db, playerId, HISTORY, nowMs)) return false;
        }
        if (bankChanged && !Touch(db, playerId, BANK, nowMs)) return false;
        if (inventoryChanged && !Touch(db, playerId, INVENTORY, nowMs)) return false;
        auto loaded = Load(db, playerId);
        if (!loaded) return false;
        state = std::move(*loaded);
        outcome = Outcome::Applied;
        return true;
    }, Durability::Full);
    if (!ok && outcome == Outcome::Applied) outcome = Outcome::Failed;
    return outcome;
}

}  // namespace Nimbo
