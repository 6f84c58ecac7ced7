/*
 * Serves the economy catalogue and the player's accounts, and takes in balance changes.
 * Source::Build turns the catalogue file, or the built-in text, into a Catalogue holding three
 * prepared answers plus the codes and gifts, and swaps it into the handler under a mutex. Requests
 * begin with Current, which lets the source rebuild first and then copies the shared pointer, so
 * each request works on one unchanging catalogue. Account requests pass that catalogue's gifts to
 * the economy store, and StateAnswer shapes the result.
 */
#include "backend/Handlers/EconomyHandler.h"

#include <unordered_set>
#include <vector>

#include "core/Debugger.h"
#include "core/JsonSerializer.h"

namespace Nimbo {
namespace {

struct ListSpec {
    const char* key;   // list in the file
    const char* type;  // record type served
};
// Record types are not always the singular of the key: "inventory_categories" is published as
// "inventory_item_category". The sequence matters as well, since entries are gathered in it and
// the first user of an id keeps it across all lists.
constexpr ListSpec LISTS[] = {
    {"currencies", "currency"},           {"product_categories", "product_category"},
    {"products", "product"},              {"inventory_items", "inventory_item"},
    {"inventory_groups", "inventory_group"}, {"inventory_categories", "inventory_item_category"},
    {"item_rarities", "item_rarity"},
};

// Builds the fields shared by the three account records; RecordTable adds those that differ by
// type.
JsonTable AccountTable(const EconomyAccount& account, const char* type) {
    return JsonTable{{"object_id", JsonValue(account.objectId)},
                     {"object_type", JsonValue(type)},
                     {"deleted_on", JsonValue(int64_t{0})},
                     {"created_on", JsonValue(account.createdOn)},
                     {"updated_on", JsonValue(account.updatedOn)}};
}

// The cast keeps an amount intact only within the 32-bit range, so this depends on stored balances
// staying inside it.
JsonTable Balances(const EconomyAccount& account) {
    JsonTable balances;
    for (const auto& [code, amount] : account.balances) balances.Set(code, JsonValue(static_cast<int32_t>(amount)));
    return balances;
}

// Picks one answer out of the full set of published rows. Rows that are neither the hit type nor a
// helper type are passed over, which lets the three catalogue answers share the same rows. Only
// hits enter the order list.
std::shared_ptr<const PreparedResources> ListAnswer(const std::vector<RecordRow>& rows, const char* hitType,
                                                std::initializer_list<const char*> helperTypes) {
    JsonTable hits, helpers;
    JsonList order;
    for (const RecordRow& row : rows) {
        if (row.objectType == hitType) {
            order.emplace_back(row.objectId);
            hits.Set(row.objectId, JsonValue(ServedRecordTable(row)));
        }
        for (const char* helper : helperTypes)
            if (row.objectType == helper) helpers.Set(row.objectId, JsonValue(ServedRecordTable(row)));
    }
    return PreparedResources::Make(JsonTable{{"hits", JsonValue(std::move(hits))},
                                             {"order", JsonValue(std::move(order))},
                                             {"helper_objects", JsonValue(std::move(helpers))}});
}

}  // namespace

/// Publishes the catalogue's records and prepares the three catalogue answers.
class EconomyHandler::Source final : public ContentSource {
public:
    Source(EconomyHandler& owner, RecordStore& records, std::string path)
        : ContentSource(std::move(path), "economy catalogue"), m_owner(owner), m_records(records) {}

protected:
    std::shared_ptr<const PreparedResources> Build(const JsonValue* document, int64_t nowMs,
                                                   std::string& error) override {
        // Declared outside the branch because document may point to it until the end of the
        // function.
        JsonValue builtIn;
        if (!document) {
            bool ok = false;
            builtIn = ZDCore::Utils::JsonSerializer::JsonDecode(DefaultCatalogue(), ok);
            if (!ok) {
                error = "the built-in economy catalogue is not JSON";
                return nullptr;
            }
            document = &builtIn;
        }
        const JsonTable* file = document->TryTable();
        if (!file) {
            error = "the economy catalogue is not a JSON object";
            return nullptr;
        }
        // Filled privately and shared only at the end, so a Build that fails on the way leaves the
        // handler's previous catalogue in place.
        auto catalogue = std::make_shared<Catalogue>();
        std::vector<RecordInput> inputs;
        std::vector<std::string> types;
        std::unordered_set<std::string> seen;
        for (const ListSpec& spec : LISTS) {
            // Added before the list is looked up, so Publish is told of every type even when the
            // file lacks its list.
            types.emplace_back(spec.type);
            const JsonList* list = file->GetList(spec.key);
            if (!list) continue;
            for (const JsonValue& entry : *list) {
                const JsonTable* table = entry.TryTable();
                const std::string id = table ? table->GetString("object_id") : std::string();
                if (id.empty() || !seen.insert(id).second) {
                    ZDCore::Debugger::Warning(Path() + ": skipped an entry of \"" + spec.key +
                                                  "\" without a unique \"object_id\"",
                                              ZDCore::Subsystem::Server);
                    continue;
                }
                const std::string code = table->GetString("code");
                // An entry without a code is still published and served, but uploads cannot name
                // it. If two currencies with different ids share a code, the later one sets the
                // gift.
                if (std::string(spec.type) == "currency" && !code.empty()) {
                    catalogue->currencyCodes.insert(code);
                    catalogue->gifts[code] = table->GetInt64("gifted_at_registration");
                } else if (std::string(spec.type) == "inventory_item" && !code.empty()) {
                    catalogue->itemCodes.insert(code);
                }
                inputs.push_back({id, spec.type, RecordBodyText(*table)});
            }
        }
        auto rows = m_records.Publish(inputs, types, nowMs);
        if (!rows) {
            error = "cannot store the economy catalogue";
            return nullptr;
        }
        catalogue->products = ListAnswer(*rows, "product", {"product_category"});
        catalogue->currencies = ListAnswer(*rows, "currency", {});
        catalogue->inventoryItems =
            ListAnswer(*rows, "inventory_item", {"inventory_group", "inventory_item_category", "item_rarity"});
        {
            // The lock covers just the pointer swap. A request that already copied the old pointer
            // keeps that catalogue alive until it finishes.
            std::lock_guard lock(m_owner.m_catalogueMutex);
            m_owner.m_catalogue = catalogue;
        }
        // The base class takes a single answer, so the products stand in for the whole. The
        // handler ignores what the source answers and reads m_catalogue instead.
        return catalogue->products;
    }

private:
    EconomyHandler& m_owner;
    RecordStore& m_records;
};

// The source receives a reference to a handler still under construction. Build locks
// m_catalogueMutex, which is declared after m_source and does not exist yet at this point, so it
// must not run before the constructor is done; reading the file is left to Load.
EconomyHandler::EconomyHandler(RecordStore& records, EconomyStore& economy, const std::string& contentDir)
    : m_economy(economy), m_source(std::make_unique<Source>(*this, records, contentDir + "/" + FILE_NAME)) {}

// Defined here because destroying the unique_ptr needs the complete Source type, which the header
// only declares.
EconomyHandler::~EconomyHandler() = default;

bool EconomyHandler::Load(int64_t nowMs, std::string& error) { return m_source->Load(nowMs, error); }
bool EconomyHandler::Reload(int64_t nowMs, std::string& error) { return m_source->Reload(nowMs, error); }

// Returns null as long as no Build has succeeded. Answer is called for its side effect and must
// come before the lock: a rebuild takes the same mutex, which is not recursive, so holding it here
// would deadlock.
std::shared_ptr<const EconomyHandler::Catalogue> EconomyHandler::Current(int64_t nowMs) {
    m_source->Answer(nowMs);  // rebuilds when the file changed
    std::lock_guard lock(m_catalogueMutex);
    return m_catalogue;
}

// The member pointer selects which prepared answer to send, so the three catalogue endpoints share
// their checks. The answer shares ownership of the prepared text and stays valid if the catalogue
// is replaced meanwhile.
ApiResult EconomyHandler::CatalogueAnswer(const ApiRequest& request,
                                          std::shared_ptr<const PreparedResources> Catalogue::*part) {
    if (!request.object.empty()) return Fail(404, "no such resource");
    auto catalogue = Current(request.nowMs);
    if (!catalogue) return Fail(500, "the economy catalogue is not loaded");
    ApiAnswer answer;
    answer.prepared = (*catalogue).*part;
    return answer;
}

ApiResult EconomyHandler::GetProducts(const ApiRequest& request) { return CatalogueAnswer(request, &Catalogue::products); }
ApiResult EconomyHandler::GetCurrencies(const ApiRequest& request) {
    return CatalogueAnswer(request, &Catalogue::currencies);
}
ApiResult EconomyHandler::GetInventoryItems(const ApiRequest& request) {
    return CatalogueAnswer(request, &Catalogue::inventoryItems);
}

// Compares the type by content through string_view, not by address. A type that is neither history
// nor bank is treated as the inventory. History carries a mutation index and no balances, and only
// the inventory names the player.
JsonTable EconomyHandler::RecordTable(const EconomyState& state, const std::string& playerId, const char* type) {
    const std::string_view kind(type);
    if (kind == EconomyStore::HISTORY) {
        JsonTable record = AccountTable(state.history, EconomyStore::HISTORY);
        record.Set("current_mutation_index", JsonValue(static_cast<int32_t>(state.currentMutationIndex)));
        return record;
    }
    const bool bank = kind == EconomyStore::BANK;
    const EconomyAccount& account = bank ? state.bank : state.inventory;
    JsonTable record = AccountTable(account, bank ? EconomyStore::BANK : EconomyStore::INVENTORY);
    record.Set("balances", JsonValue(Balances(account)));
    if (!bank) record.Set("player_id", JsonValue(playerId));
    return record;
}

ApiResult EconomyHandler::StateAnswer(const EconomyState& state, const std::string& playerId, bool history, bool bank,
                                      bool inventory) {
    JsonTable hits;
    JsonList order;
    // This array and the types below are matched by index and must keep the same sequence, which
    // is also the order of the answer. With history and inventory set, order holds those two ids,
    // history first.
    const std::pair<bool, const EconomyAccount*> wanted[] = {
        {history, &state.history}, {bank, &state.bank}, {inventory, &state.inventory}};
    const char* const types[] = {EconomyStore::HISTORY, EconomyStore::BANK, EconomyStore::INVENTORY};
    for (int i = 0; i < 3; ++i) {
        if (!wanted[i].first) continue;
        order.emplace_back(wanted[i].second->objectId);
        hits.Set(wanted[i].second->objectId, JsonValue(RecordTable(state, playerId, types[i])));
    }
    ApiAnswer answer;
    answer.resources = JsonTable{{"hits", JsonValue(std::move(hits))},
                                 {"order", JsonValue(std::move(order))},
                                 {"helper_objects", JsonValue::MakeTable()}};
    return answer;
}

// The gifts go along even on a plain read, because they are the opening balances. That is why the
// bank cannot be answered without a catalogue.
ApiResult EconomyHandler::GetBank(const ApiRequest& request) {
    if (!request.object.empty()) return Fail(404, "no such resource");
    auto catalogue = Current(request.nowMs);
    if (!catalogue) return Fail(500, "the economy catalogue is not loaded");
    auto state = m_economy.Get(request.playerId, catalogue->gifts, request.nowMs);
    if (!state) return Fail(500, "cannot read the bank");
    return StateAnswer(*state, request.playerId, false, true, false);
}

// Takes the same path as GetBank and differs in the flag that selects the inventory record.
ApiResult EconomyHandler::GetInventory(const ApiRequest& request) {
    if (!request.object.empty()) return Fail(404, "no such resource");
    auto catalogue = Current(request.nowMs);
    if (!catalogue) return Fail(500, "the economy catalogue is not loaded");
    auto state = m_economy.Get(request.playerId, catalogue->gifts, request.nowMs);
    if (!state) return Fail(500, "cannot read the inventory");
    return StateAnswer(*state, request.playerId, false, false, true);
}

// Checks the whole queue before the store is touched, so one bad element rejects the upload with
// nothing applied. Codes and gifts come from the same catalogue even if a reload happens
// meanwhile.
ApiResult EconomyHandler::PostPartialOnlineData(const ApiRequest& request) {
    if (!request.object.empty()) return Fail(404, "no such resource");
    auto catalogue = Current(request.nowMs);
    if (!catalogue) return Fail(500, "the economy catalogue is not loaded");
    const JsonList* queue = request.args.GetList("queue");
    if (!queue) return Fail(400, "\"queue\" must be a list");

    std::vector<EconomyMutation> mutations;
    std::set<int64_t> indexes;
    for (const JsonValue& entry : *queue) {
        const JsonTable* element = entry.TryTable();
        const JsonValue* index = element ? element->Find("mutation_index") : nullptr;
        const JsonTable* parameters = element ? element->GetTable("parameters") : nullptr;
        // An entry that is no table leaves both pointers null and fails here, which makes the uses
        // of element and parameters below valid.
        if (!index || !index->IsInteger() || index->AsInt64() < 1 || !parameters)
            return Fail(400, "each mutation needs a positive \"mutation_index\" and \"parameters\"");
        // Indexes need to be unique within the upload but not ascending or gapless: 5, 3, 9
        // passes, while 3, 4, 3 is refused.
        if (!indexes.insert(index->AsInt64()).second) return Fail(400, "a \"mutation_index\" appears twice");
        EconomyMutation m;
        m.mutationIndex = index->AsInt64();
        const std::string objectType = element->GetString("object_type");
        if (objectType == EconomyStore::BANK) {
            m.bank = true;
            m.code = parameters->GetString("currency_code");
            // An absent code is refused here as well if it reads as empty, since empty codes never
            // enter the catalogue's sets.
            if (!catalogue->currencyCodes.count(m.code)) return Fail(400, "unknown currency code \"" + m.code + "\"");
        } else if (objectType == EconomyStore::INVENTORY) {
            m.bank = false;
            m.code = parameters->GetString("item_code");
            if (!catalogue->itemCodes.count(m.code)) return Fail(400, "unknown item code \"" + m.code + "\"");
        } else {
            return Fail(400, "a mutation's \"object_type\" is \"bank\" or \"base_inventory\"");
        }
        if (parameters->GetString("type") != "transaction") return Fail(400, "unknown mutation type");
        const JsonValue* amount = parameters->Find("amount");
        // Both limits are inclusive: 1000000000 and -1000000000 pass, 1000000001 does not. Testing
        // each side avoids negating the amount, which would overflow for the smallest 64-bit
        // value.
        if (!amount || !amount->IsInteger() || amount->AsInt64() > MAX_AMOUNT || amount->AsInt64() < -MAX_AMOUNT)
            return Fail(400, "a mutation's \"amount\" is an integer within +-" + std::to_string(MAX_AMOUNT));
        m.amount = amount->AsInt64();
        m.description = parameters->GetString("description");
        mutations.push_back(std::move(m));
    }
    // Without the optional list both flags stay false and the answer holds the history record
    // alone. Entries that are not text or name another type are ignored, not refused.
    bool bank = false, inventory = false;
    if (const JsonList* types = request.args.GetList("returned_object_types")) {
        for (const JsonValue& t : *types) {
            if (!t.IsString()) continue;
            if (t.AsString() == EconomyStore::BANK) bank = true;
            if (t.AsString() == EconomyStore::INVENTORY) inventory = true;
        }
    }
    EconomyState state;
    // An empty queue reaches the store too. The state is read only after Applied; Failed leaves
    // the switch for the shared 500 below.
    switch (m_economy.Apply(request.playerId, catalogue->gifts, mutations, request.nowMs, state)) {
        case EconomyStore::Outcome::Applied: return StateAnswer(state, request.playerId, true, bank, inventory);
        case EconomyStore::Outcome::OutOfRange: return Fail(400, "the upload takes a balance out of range");
        case EconomyStore::Outcome::Failed: break;
    }
    return Fail(500, "cannot store the upload");
}

}  // namespace Nimbo
