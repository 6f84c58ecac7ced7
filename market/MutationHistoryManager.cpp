/*
 * Keeps a journal of local balance changes that the backend has not confirmed yet. A change enters
 * through AddMutation, is stored by RecordMutation, may trigger an upload, and is then counted
 * into the cached sum of its key. The upload answer comes back through OnUploadAnswer to
 * ClearQueue, which deletes what is confirmed and rebuilds the sums. The two trees hold the
 * pending entries, and the sum maps are only a cache of them, so code that changes a tree must
 * refresh the sums too.
 */
#include "market/MutationHistoryManager.h"

#include <algorithm>

#include "core/Debugger.h"
#include "core/JsonSerializer.h"
#include "core/TimeUtils.h"
#include "core/Umbrella.h"
#include "core/access/GameSettingsAccess.h"
#include "core/access/ServerAccess.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "game_settings/GameSettings.h"
#include "market/MarketEvents.h"
#include "server/EconomyRecords.h"
#include "server/PartialOnlineData.h"
#include "server/ResponseObjectHandler.h"

namespace ZDMarket {
namespace {

using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;
using Engine::Preferences;

// Index 7 gives "transhist_transaction_7". Saving, reloading and deleting all build the key here,
// so they always agree.
std::string TransactionKey(int32_t index) { return std::string(MutationHistoryManager::TRANSACTION) + std::to_string(index); }

}  // namespace

// The object type is written as its number, 0 for the bank and 1 for the inventory, so renumbering
// the enum would change the meaning of entries already stored.
std::string MutationHistoryManager::Mutation::ToJson() const {
    JsonTable table{{"mutationIndex", JsonValue(mutationIndex)},
                    {"amount", JsonValue(amount)},
                    {"type", JsonValue(type)},
                    {"description", JsonValue(description)},
                    {"objectType", JsonValue(static_cast<int32_t>(objectType))},
                    {"objectKey", JsonValue(objectKey)}};
    return ZDCore::Utils::JsonSerializer::JsonEncode(JsonValue(std::move(table))).value_or("");
}

// On false, `out` is left untouched. An object type other than 1 is read as the bank.
bool MutationHistoryManager::Mutation::FromJson(const std::string& text, Mutation& out) {
    bool ok = false;
    JsonValue value = ZDCore::Utils::JsonSerializer::JsonDecode(text, ok);
    const JsonTable* table = value.TryTable();
    if (!ok || !table) return false;
    out.mutationIndex = table->GetInt32("mutationIndex");
    out.amount = table->GetInt32("amount");
    out.type = table->GetString("type");
    out.description = table->GetString("description");
    out.objectType = table->GetInt32("objectType") == 1 ? ObjectType::INVENTORY : ObjectType::BANK;
    out.objectKey = table->GetString("objectKey");
    return true;
}

void MutationHistoryManager::Initialise() {
    if (auto* access = ZDCore::Umbrella::Instance().GameSettings()) {
        auto settings = access->GetGameSettings();
        if (settings && settings->mutationHistorySettings) {
            // Settings can only raise the limits: a configured time-out of 5000 still gives 10000,
            // while 30000 is taken as it is.
            m_timeOutMax = std::max(settings->mutationHistorySettings->defaultTimeOut, DEFAULT_TIME_OUT_MAX);
            m_mutationCountMax =
                std::max(settings->mutationHistorySettings->defaultPositiveMutationsCount, DEFAULT_MUTATION_COUNT_MAX);
        }
    }
    // On a fresh install the defaults 1 and 0 make the reload loop below run zero times.
    m_currentMutationIndex = Preferences::GetInt(MUTATION_INDEX, 1);
    m_lastMutationIndexSent = Preferences::GetInt(LAST_MUTATION_INDEX, 0);
    m_bankMutationTree.clear();
    m_inventoryMutationTree.clear();
    // Visits the indexes after the confirmed one and before the next one: with 4 confirmed and 8
    // next, it loads 5, 6 and 7.
    for (int32_t index = m_lastMutationIndexSent + 1; index < m_currentMutationIndex; ++index) {
        const std::string key = TransactionKey(index);
        if (!Preferences::HasKey(key)) continue;
        Mutation mutation;
        // An entry that cannot be read is skipped, so it does not keep the later ones from
        // loading.
        if (!Mutation::FromJson(Preferences::GetString(key), mutation) || mutation.type.empty()) continue;
        Tree& tree = mutation.objectType == ObjectType::BANK ? m_bankMutationTree : m_inventoryMutationTree;
        tree[mutation.objectKey].push_back(mutation);
    }
    RecomputeSums();
    // Forced, because the due flag is not stored and entries left from the last session would
    // otherwise wait for a new change.
    RequestSendToServer(true);
}

bool MutationHistoryManager::DoBankTransaction(const std::string& currencyId, int amount, const std::string& description) {
    return AddMutation(ObjectType::BANK, TYPE_TRANSACTION, currencyId, amount, description);
}

bool MutationHistoryManager::DoInventoryTransaction(const std::string& inventoryCode, int amount) {
    return AddMutation(ObjectType::INVENTORY, TYPE_TRANSACTION, inventoryCode, amount, {});
}

bool MutationHistoryManager::AddMutation(ObjectType objectType, const std::string& type, const std::string& key,
                                         int amount, const std::string& description) {
    if (amount == 0) return false;
    RecordMutation(objectType, type, key, amount, description);
    // When offline, a due flag stays set, and the entries go out with a later request.
    if (Engine::Application::InternetReachable()) RequestSendToServer(false);
    Tree& tree = objectType == ObjectType::BANK ? m_bankMutationTree : m_inventoryMutationTree;
    auto& sums = objectType == ObjectType::BANK ? m_bankMutationValue : m_inventoryMutationValue;
    // Recounted from the tree rather than increased by `amount`, so the sum is right even if the
    // upload request above has already changed the tree.
    sums[key] = ComputeSum(tree, key);
    // Raised after the sum is updated, so a subscriber that reads the balance sees the new value.
    if (objectType == ObjectType::BANK) MarketEvents::CurrencyUpdated.Raise();
    return true;
}

void MutationHistoryManager::RecordMutation(ObjectType objectType, const std::string& type, const std::string& key,
                                            int amount, const std::string& description) {
    Tree& tree = objectType == ObjectType::BANK ? m_bankMutationTree : m_inventoryMutationTree;
    // A gain of 10 "win" followed by 5 "bonus" in the same currency becomes one entry of 15
    // "win;bonus" under the first index, if that entry is still open. An inventory change in
    // between replaces the last mutation and so ends the merging.
    const bool merge = objectType == ObjectType::BANK && amount >= 0 && m_lastMutationIsValid &&
                       m_lastMutation.objectType == ObjectType::BANK && m_lastMutation.objectKey == key &&
                       m_lastMutation.type == type;
    if (merge) {
        m_lastMutation.amount += amount;
        m_lastMutation.description += ";" + description;
        // The tree holds its own copy: update it too.
        for (Mutation& pending : tree[key])
            if (pending.mutationIndex == m_lastMutation.mutationIndex) pending = m_lastMutation;
        // The index is unchanged, so this overwrites the stored text of the same entry.
        StoreMutation(m_lastMutation);
    } else {
        Mutation mutation;
        mutation.mutationIndex = m_currentMutationIndex;
        mutation.amount = amount;
        mutation.type = type;
        mutation.objectType = objectType;
        mutation.objectKey = key;
        mutation.description = description.empty() && objectType == ObjectType::BANK ? "none" : description;
        tree[key].push_back(mutation);
        StoreMutation(mutation);
        ++m_currentMutationIndex;
        // The next index is stored together with the entry. Initialise reloads only indexes below
        // it, so without this the new entry would be missed after a restart and its number used
        // again.
        Preferences::SetInt(MUTATION_INDEX, m_currentMutationIndex);
        m_lastMutation = mutation;
        m_lastMutationIsValid = true;
        // Counts new entries of both object types; a merged gain does not count.
        ++m_positiveMutationCount;
    }
    // The transaction reaches permanent storage before the change counts as done.
    if (!Preferences::Save()) ZDCore::Debugger::Error("cannot store a transaction", ZDCore::Subsystem::Market);

    const int64_t now = ZDCore::Utils::TimeUtils::GetEpochTimeMills();
    // With the default limit and an upload started at 50000 ms, a gain at 58000 is not yet due by
    // time, but one at 60001 is. The time stamp starts at 0, so before the first upload of a
    // session a gain is due at once.
    if (amount < 0 || m_positiveMutationCount >= m_mutationCountMax || now - m_timeStamp > m_timeOutMax) {
        m_positiveMutationCount = 0;
        m_canSendToServer = true;
        // Closes the entry, so the next gain opens a new index instead of changing one that is
        // about to be uploaded.
        m_lastMutationIsValid = false;
    }
}

void MutationHistoryManager::StoreMutation(const Mutation& mutation) const {
    Preferences::SetString(TransactionKey(mutation.mutationIndex), mutation.ToJson());
}

std::vector<MutationHistoryManager::Mutation> MutationHistoryManager::GetPendingMutations() const {
    std::vector<Mutation> all;
    for (const Tree* tree : {&m_bankMutationTree, &m_inventoryMutationTree})
        for (const auto& [key, list] : *tree) all.insert(all.end(), list.begin(), list.end());
    // The trees are grouped by key, so entries are collected out of order: 3 and 7 from one key
    // and 5 from another arrive as 3, 7, 5 and leave as 3, 5, 7.
    std::stable_sort(all.begin(), all.end(),
                     [](const Mutation& a, const Mutation& b) { return a.mutationIndex < b.mutationIndex; });
    return all;
}

void MutationHistoryManager::RequestSendToServer(bool forceSend) {
    if (!m_canSendToServer && !forceSend) return;
    // Cleared before the outcome is known. A failed upload is therefore not repeated by itself;
    // its entries wait for the next due change or forced call.
    m_canSendToServer = false;
    // With 7 confirmed and 8 next, no index is outstanding.
    if (m_lastMutationIndexSent + 1 >= m_currentMutationIndex) return;
    m_timeStamp = ZDCore::Utils::TimeUtils::GetEpochTimeMills();
    const std::vector<Mutation> pending = GetPendingMutations();
    if (pending.empty()) return;

    ZDServer::Requests::PartialOnlineData::PartialOnlineDataOptions options;
    // Sends the whole backlog each time, including entries of an earlier upload that was never
    // confirmed.
    for (const Mutation& m : pending)
        options.mutations.push_back({m.mutationIndex, m.objectType == ObjectType::BANK, m.type, m.amount,
                                     m.description, m.objectKey});
    // Bank and inventory are requested in the same answer because ClearQueue stops counting the
    // confirmed entries, and from then on the fetched totals have to contain them.
    options.returnedObjectTypes = std::vector<std::string>{ZDServer::Requests::PartialOnlineData::BANK_OBJECT,
                                                           ZDServer::Requests::PartialOnlineData::INVENTORY_OBJECT};
    options.cacheTimeOut = 0;
    ZDServer::Requests::PartialOnlineData::SendPartialOnlineData(
        options, [](const ZDCore::Utils::JsonTable&) {},  // stays pending; goes out with a later upload
        [this, alive = std::weak_ptr<bool>(m_alive)](const ZDServer::Server::ResponsePtr& answer) {
            if (!alive.expired()) OnUploadAnswer(answer);
        });
}

void MutationHistoryManager::OnUploadAnswer(const ZDServer::Server::ResponsePtr& answer) {
    // Written out before ClearQueue deletes entries, so a stop in between leaves them stored for
    // another upload.
    if (auto* server = ZDCore::Umbrella::Instance().Server()) server->WriteOutCache();
    auto record = answer ? answer->GetHit<ZDServer::Server::MutationHistoryData>(answer->GetObjectId()) : nullptr;
    if (!record) {
        ZDCore::Debugger::Warning("an upload answer without its mutation-history record confirms nothing",
                                  ZDCore::Subsystem::Market);
    } else if (record->currentMutationIndex >= m_lastMutationIndexSent) {
        ClearQueue(record->currentMutationIndex);
    }
    // Sends changes that came due while the connection was missing; without the due flag this does
    // nothing.
    RequestSendToServer(false);
}

void MutationHistoryManager::ClearQueue(int32_t confirmedIndex) {
    if (confirmedIndex < m_lastMutationIndexSent) return;
    m_lastMutationIndexSent = confirmedIndex;
    Preferences::SetInt(LAST_MUTATION_INDEX, confirmedIndex);
    // With 8 next and 10 confirmed, the next index becomes 11, so new entries do not reuse numbers
    // the backend has already passed.
    if (m_currentMutationIndex <= confirmedIndex) {
        m_currentMutationIndex = confirmedIndex + 1;
        Preferences::SetInt(MUTATION_INDEX, m_currentMutationIndex);
        m_lastMutationIsValid = false;
    }
    for (Tree* tree : {&m_bankMutationTree, &m_inventoryMutationTree}) {
        for (auto& [key, list] : *tree) {
            // Walks backwards so that erasing is simple: erase returns the position after the
            // removed entry, and the next decrement lands on the one before it. With 4, 5, 6 and 5
            // confirmed, it keeps 6 and removes 5, then 4. An emptied list stays in the tree and
            // sums to 0.
            for (auto it = list.end(); it != list.begin();) {
                --it;
                if (it->mutationIndex <= confirmedIndex) {
                    Preferences::DeleteKey(TransactionKey(it->mutationIndex));
                    it = list.erase(it);
                }
            }
        }
    }
    // A later gain must not be merged into a confirmed entry, because the reload skips that index.
    if (m_lastMutationIsValid && m_lastMutation.mutationIndex <= confirmedIndex) m_lastMutationIsValid = false;
    Preferences::Save();
    // Without this the cached sums would still include confirmed amounts, and balances would count
    // them twice.
    RecomputeSums();
}

int MutationHistoryManager::ComputeSum(const Tree& tree, const std::string& key) const {
    auto it = tree.find(key);
    if (it == tree.end()) return 0;
    int64_t sum = 0;
    for (const Mutation& m : it->second) sum += m.amount;
    // Added up in 64 bits and then limited, so two gains of 2000000000 give 2147483647 instead of
    // wrapping round.
    return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void MutationHistoryManager::RecomputeSums() {
    m_bankMutationValue.clear();
    m_inventoryMutationValue.clear();
    for (const auto& [key, list] : m_bankMutationTree) m_bankMutationValue[key] = ComputeSum(m_bankMutationTree, key);
    for (const auto& [key, list] : m_inventoryMutationTree)
        m_inventoryMutationValue[key] = ComputeSum(m_inventoryMutationTree, key);
}

int MutationHistoryManager::GetBankMutation(const std::string& currencyId) {
    auto it = m_bankMutationValue.find(currencyId);
    if (it != m_bankMutationValue.end()) return it->second;
    // Caches the result, even 0 for an unknown currency, which is why the method is not const.
    // AddMutation and RecomputeSums replace the cached value later.
    return m_bankMutationValue[currencyId] = ComputeSum(m_bankMutationTree, currencyId);
}

int MutationHistoryManager::GetInventoryMutation(const std::string& inventoryCode) {
    auto it = m_inventoryMutationValue.find(inventoryCode);
    if (it != m_inventoryMutationValue.end()) return it->second;
    return m_inventoryMutationValue[inventoryCode] = ComputeSum(m_inventoryMutationTree, inventoryCode);
}

int MutationHistoryManager::GetInventoryItemBalance(const std::string& code) const {
    // Bypasses the cache, so it changes nothing and can be const.
    return ComputeSum(m_inventoryMutationTree, code);
}

}  // namespace ZDMarket
