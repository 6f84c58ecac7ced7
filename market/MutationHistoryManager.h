#pragma once
// The mutation history: every local change of a currency or an inventory item becomes a numbered
// transaction, kept in the preferences store until the backend confirms its index, counted into the
// balances meanwhile, and uploaded in batches through "partial-online-data".
//
// Rules:
//  - Indexes start at 1 and only grow; "transhist_transaction_id" holds the next one,
//    "last_transhist_transaction_id" the highest the backend confirmed, "transhist_transaction_<index>" each
//    pending transaction as JSON. Each transaction is flushed to permanent storage before the change is
//    reported done, so a change the game was told about survives a crash.
//  - A currency gain may be merged into the last transaction (same code, same type, not yet due to upload);
//    a spend always opens its own transaction and makes an upload due. An upload is also due after
//    m_mutationCountMax new transactions or when the last upload is older than m_timeOutMax ms. Once due,
//    the transaction is never merged into again, so an uploaded transaction never changes.
//  - An upload answer confirms the index of the MutationHistoryData named first in its order. An answer
//    without that record, or with an index below the confirmed one, confirms nothing. A confirmed index at or
//    above the next index moves the next index past it (another copy of this install used those indexes, and
//    the backend ignores indexes it has applied).
//
// Ownership: owned by the market manager. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/QueueItem.h"

namespace ZDMarket {

/// The transaction history.
class MutationHistoryManager {
public:
    static constexpr const char* TYPE_TRANSACTION = "transaction";
    static constexpr const char* MUTATION_INDEX = "transhist_transaction_id";
    static constexpr const char* LAST_MUTATION_INDEX = "last_transhist_transaction_id";
    static constexpr const char* TRANSACTION = "transhist_transaction_";
    static constexpr int DEFAULT_TIME_OUT_MAX = 10000;
    static constexpr int DEFAULT_MUTATION_COUNT_MAX = 10;

    enum class ObjectType { BANK = 0, INVENTORY = 1 };

    /// One transaction.
    struct Mutation {
        int32_t mutationIndex = 0;
        int32_t amount = 0;
        std::string type;
        std::string description;
        ObjectType objectType = ObjectType::BANK;
        std::string objectKey;

        /// The stored JSON text.
        std::string ToJson() const;
        /// Reads a stored JSON text; false when it is not a transaction.
        static bool FromJson(const std::string& text, Mutation& out);
    };

    /// Reads the limits from the game settings, reloads the pending transactions, and forces an upload.
    void Initialise();
    /// Records a change of `amount` in currency `currencyId`; false (and nothing recorded) for 0.
    bool DoBankTransaction(const std::string& currencyId, int amount, const std::string& description = {});
    /// Records a change of `amount` of item `inventoryCode`; false (and nothing recorded) for 0.
    bool DoInventoryTransaction(const std::string& inventoryCode, int amount);
    /// Sum of the pending currency changes of `currencyId`.
    int GetBankMutation(const std::string& currencyId);
    /// Sum of the pending changes of item `inventoryCode`.
    int GetInventoryMutation(const std::string& inventoryCode);
    /// Sum of the pending changes of item `code`, counted afresh.
    int GetInventoryItemBalance(const std::string& code) const;
    /// Uploads the pending transactions when an upload is due or `forceSend`.
    void RequestSendToServer(bool forceSend);

    /// The next index and the highest confirmed one.
    int32_t GetCurrentMutationIndex() const { return m_currentMutationIndex; }
    int32_t GetLastMutationIndexSent() const { return m_lastMutationIndexSent; }
    /// Every pending transaction, ordered by index.
    std::vector<Mutation> GetPendingMutations() const;
    /// Confirms `index` (see the file comment); used by the upload answer.
    void ClearQueue(int32_t confirmedIndex);
    /// The upload answer: confirms the answer's MutationHistoryData index, if any.
    void OnUploadAnswer(const ZDServer::Server::ResponsePtr& answer);

private:
    using Tree = std::map<std::string, std::vector<Mutation>>;

    bool AddMutation(ObjectType objectType, const std::string& type, const std::string& key, int amount,
                     const std::string& description);
    void RecordMutation(ObjectType objectType, const std::string& type, const std::string& key, int amount,
                        const std::string& description);
    void StoreMutation(const Mutation& mutation) const;
    int ComputeSum(const Tree& tree, const std::string& key) const;
    void RecomputeSums();

    Tree m_bankMutationTree;
    Tree m_inventoryMutationTree;
    std::map<std::string, int> m_bankMutationValue;
    std::map<std::string, int> m_inventoryMutationValue;
    Mutation m_lastMutation;
    bool m_lastMutationIsValid = false;
    int32_t m_lastMutationIndexSent = 0;
    int32_t m_currentMutationIndex = 1;
    int64_t m_timeStamp = 0;
    bool m_canSendToServer = false;
    int m_positiveMutationCount = 0;
    int m_timeOutMax = DEFAULT_TIME_OUT_MAX;
    int m_mutationCountMax = DEFAULT_MUTATION_COUNT_MAX;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // answers after destruction reach nobody
};

}  // namespace ZDMarket
