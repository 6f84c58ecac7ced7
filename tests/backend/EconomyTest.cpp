// The economy endpoints: the built-in catalogue, the gift at registration, uploads applied once and only
// above the stored index, refusals that apply nothing, and a model check of uploads from two copies of one
// install arriving in random order.
#include <map>
#include <random>
#include <vector>

#include "tests/backend/BackendFixture.h"

namespace NimboTest {
namespace {

// The tests post queues of numbered balance changes and check the bank, inventory and history
// records that come back. A Mutation is one such change: bank chooses between a currency and an
// item, and index is its place in the install's sequence. UploadArgs turns a list of them into
// request arguments, Upload sends it, and Hit and Balance read the answer. Expected values start
// from the gift at registration, 100 coin and 5 gem, and the last test keeps its own model of the
// server's balances.
struct Mutation {
    int index = 0;
    bool bank = true;
    std::string code;
    int64_t amount = 0;
};

// The queue keeps the order of the list, and an empty list becomes an empty queue, which the
// server must accept too.
JsonTable UploadArgs(const std::vector<Mutation>& mutations, bool returnBoth = true) {
    JsonList queue;
    for (const Mutation& m : mutations) {
        JsonTable parameters{{"type", JsonValue("transaction")},
                             {"amount", JsonValue(m.amount)},
                             {"description", JsonValue("none")}};
        // The key for the code depends on the kind of change, currency_code for the bank and
        // item_code for the inventory, and has to agree with object_type below.
        parameters.Set(m.bank ? "currency_code" : "item_code", JsonValue(m.code));
        queue.emplace_back(JsonTable{{"mutation_index", JsonValue(m.index)},
                                     {"object_type", JsonValue(m.bank ? "bank" : "base_inventory")},
                                     {"parameters", JsonValue(std::move(parameters))}});
    }
    JsonTable args{{"limit", JsonValue(1000)}, {"queue", JsonValue(std::move(queue))}};
    // This asks for both balance records in the answer, so tests can check an upload without a
    // second request. The history record comes back as well, though it is not listed.
    if (returnBoth) args.Set("returned_object_types", JsonValue(JsonList{JsonValue("bank"), JsonValue("base_inventory")}));
    return args;
}

class EconomyTest : public BackendTest {
protected:
    Answer Get(const NimboTestClient& client, const char* endpoint) const {
        Call call;
        call.endpoint = endpoint;
        return client.Do(call);
    }
    // The time is part of what makes a request distinct: the same mutations with the same time are
    // an exact replay, and another time gives a new signature.
    Answer Upload(const NimboTestClient& client, const std::vector<Mutation>& mutations, int64_t time = 1700000000000) const {
        Call call;
        call.method = "POST";
        call.endpoint = "partial-online-data";
        call.args = UploadArgs(mutations);
        call.time = time;
        return client.Do(call);
    }
    /// The record of the given type among the answer's hits (empty when none).
    static JsonTable Hit(const Answer& answer, const std::string& type) {
        const JsonTable* hits = answer.resources.GetTable("hits");
        if (!hits) return {};
        // Hits are keyed by object id, which the tests do not know beforehand, so the record is
        // found by its type. It is returned by copy, so it can outlive the answer.
        for (const auto& [id, value] : *hits)
            if (const JsonTable* t = value.TryTable(); t && t->GetString("object_type") == type) return *t;
        return {};
    }
    // A record without a balances table counts as 0, so a balance that was not touched needs no
    // special case in the tests.
    static int64_t Balance(const JsonTable& record, const std::string& code) {
        const JsonTable* balances = record.GetTable("balances");
        return balances ? balances->GetInt64(code) : 0;
    }
};

TEST_F(EconomyTest, ServesTheCatalogueAndGiftsTheOpeningBalanceOnce) {
    NimboTestClient client = Registered();
    const Answer products = Get(client, "products");
    ASSERT_EQ(products.code, 200) << products.raw;
    ASSERT_NE(products.resources.GetList("order"), nullptr);
    EXPECT_EQ(products.resources.GetList("order")->size(), 2u);
    EXPECT_EQ(products.resources.GetTable("helper_objects")->size(), 2u) << "the product categories";
    const Answer currencies = Get(client, "currencies");
    EXPECT_EQ(currencies.resources.GetList("order")->size(), 2u);
    const Answer items = Get(client, "inventory-items");
    EXPECT_EQ(items.resources.GetList("order")->size(), 2u);
    EXPECT_EQ(items.resources.GetTable("helper_objects")->size(), 5u) << "a group, two categories, two rarities";

    const Answer bank = Get(client, "bank");
    ASSERT_EQ(bank.code, 200) << bank.raw;
    // Other tests build on these two opening balances, so a change to the built-in gift also
    // changes their expected sums.
    EXPECT_EQ(Balance(Hit(bank, "bank"), "coin"), 100);
    EXPECT_EQ(Balance(Hit(bank, "bank"), "gem"), 5);
    const Answer inventory = Get(client, "inventory");
    EXPECT_EQ(Hit(inventory, "base_inventory").GetString("player_id"), client.playerId);
}

TEST_F(EconomyTest, TheContentFolderCatalogueReplacesTheBuiltInOne) {
    // The server is already running when this file is written, so the reload has to bring it in.
    // The client registers after that and so gets its gift, 7 star, from the new catalogue.
    ASSERT_TRUE(WriteFile(server.ContentDir() + "/economy.json",
                          R"({"currencies": [{"object_id": "c-star", "code": "star", "gifted_at_registration": 7}]})"));
    ASSERT_EQ(NimboTestClient::Admin(server.BaseUrl(), "POST", "admin/reload").status, 200);
    NimboTestClient client = Registered();
    const Answer currencies = Get(client, "currencies");
    ASSERT_EQ(currencies.resources.GetList("order")->size(), 1u) << currencies.raw;
    EXPECT_EQ(Get(client, "products").resources.GetList("order")->size(), 0u) << "the built-in products are retired";
    const Answer bank = Get(client, "bank");
    EXPECT_EQ(Balance(Hit(bank, "bank"), "star"), 7);
    EXPECT_EQ(Balance(Hit(bank, "bank"), "coin"), 0);
    EXPECT_EQ(Upload(client, {{1, true, "coin", 1}}).code, 400) << "coin is no longer a currency";
}

TEST_F(EconomyTest, AppliesEachMutationOnceAndOnlyAboveTheStoredIndex) {
    NimboTestClient client = Registered();
    // From the opening 100 coin and no helmet, this leaves 95 coin and 1 helmet, with the stored
    // index at 2.
    const Answer first = Upload(client, {{1, true, "coin", -5}, {2, false, "helmet", 1}});
    ASSERT_EQ(first.code, 200) << first.raw;
    const JsonList* order = first.resources.GetList("order");
    // Three records come back: the history, the bank and the base inventory.
    ASSERT_TRUE(order && order->size() == 3u) << first.raw;
    const JsonTable history = Hit(first, "mutation_history_data");
    EXPECT_EQ((*order)[0].AsString(), history.GetString("object_id")) << "the history record comes first";
    EXPECT_EQ(history.GetInt64("current_mutation_index"), 2);
    EXPECT_EQ(Balance(Hit(first, "bank"), "coin"), 95);
    EXPECT_EQ(Balance(Hit(first, "base_inventory"), "helmet"), 1);

    // The same upload again (a replay), and again with a later signature: nothing changes, not even a time.
    for (int64_t time : {int64_t{1700000000000}, int64_t{1700000000999}}) {
        const Answer again = Upload(client, {{1, true, "coin", -5}, {2, false, "helmet", 1}}, time);
        ASSERT_EQ(again.code, 200) << again.raw;
        EXPECT_EQ(Balance(Hit(again, "bank"), "coin"), 95);
        EXPECT_EQ(Hit(again, "bank").GetInt64("updated_on"), Hit(first, "bank").GetInt64("updated_on"));
        EXPECT_EQ(Hit(again, "mutation_history_data").GetInt64("current_mutation_index"), 2);
    }
    // An overlapping upload applies only what lies above the stored index; changed records move on in time.
    const Answer overlap = Upload(client, {{2, false, "helmet", 1}, {3, true, "coin", 7}}, 1700000001000);
    ASSERT_EQ(overlap.code, 200) << overlap.raw;
    EXPECT_EQ(Balance(Hit(overlap, "bank"), "coin"), 102);
    EXPECT_EQ(Balance(Hit(overlap, "base_inventory"), "helmet"), 1);
    EXPECT_GT(Hit(overlap, "bank").GetInt64("updated_on"), Hit(first, "bank").GetInt64("updated_on"));
    // The skipped mutation was the one for the inventory, so that record must keep its time while
    // the bank and the history move on.
    EXPECT_EQ(Hit(overlap, "base_inventory").GetInt64("updated_on"), Hit(first, "base_inventory").GetInt64("updated_on"));
    EXPECT_GT(Hit(overlap, "mutation_history_data").GetInt64("updated_on"),
              Hit(first, "mutation_history_data").GetInt64("updated_on"));
}

TEST_F(EconomyTest, RefusesABadUploadWholeAndAppliesNothing) {
    NimboTestClient client = Registered();
    // This valid change goes first in each refused upload. If the server applied mutations before
    // it had checked the whole queue, the coin balance would read 110 instead of 100.
    const Mutation good{1, true, "coin", 10};
    // Each entry breaks one rule. The repeated index clashes with the 1 that good already uses,
    // and the amounts of two billion fit in 32 bits, so they must fail a narrower limit on a
    // single change.
    const std::vector<std::pair<const char*, Mutation>> cases = {
        {"unknown currency", {2, true, "doubloon", 1}},
        {"unknown item", {2, false, "no-such-item", 1}},
        {"amount too large", {2, true, "coin", 2000000000}},
        {"amount too small", {2, true, "coin", -2000000000}},
        {"repeated index", {1, true, "coin", 1}},
        {"index below 1", {0, true, "coin", 1}},
    };
    int64_t time = 1700000000000;
    for (const auto& [why, bad] : cases) {
        EXPECT_EQ(Upload(client, {good, bad}, ++time).code, 400) << why;
    }
    // Each mutation in range, but together they take the balance beyond 32 bits.
    EXPECT_EQ(Upload(client, {good, {2, true, "coin", 1000000000}, {3, true, "coin", 1000000000},
                              {4, true, "coin", 1000000000}}, ++time).code, 400);
    const Answer bank = Get(client, "bank");
    EXPECT_EQ(Balance(Hit(bank, "bank"), "coin"), 100) << "nothing was applied";
    // Index 1 must still be free, because a refusal may not move the stored index. Now good
    // applies by itself and gives 110.
    const Answer after = Upload(client, {good}, ++time);
    EXPECT_EQ(Hit(after, "mutation_history_data").GetInt64("current_mutation_index"), 1);
    EXPECT_EQ(Balance(Hit(after, "bank"), "coin"), 110);
}

// Two copies of one install share their first transactions and then go their own ways; their uploads (each
// of its pending window, sometimes a stale one again) arrive in random order. The server must apply, per
// index, the first mutation above its stored index and nothing else: the balances always equal the gift
// plus the sum of exactly those mutations.
TEST_F(EconomyTest, APlayersExportHoldsItsEconomyRecordsAndAppliedMutations) {
    NimboTestClient client = Registered();
    const std::string path = "admin/players/" + client.playerId;
    // The record is fetched anew on each call, so the test can compare the export before and after
    // an upload.
    const auto exportEconomy = [&] {
        const HttpResult exported = NimboTestClient::Admin(server.BaseUrl(), "GET", path);
        EXPECT_EQ(exported.status, 200) << exported.body;
        return NimboTestClient::Parse(exported.body)["economy"];
    };
    EXPECT_TRUE(exportEconomy().IsNull()) << "an economy never touched is not opened by an export";
    // The second export would show it if the first had created the records.
    EXPECT_TRUE(exportEconomy().IsNull());

    ASSERT_EQ(Upload(client, {{1, true, "coin", -5}, {2, false, "helmet", 1}}).code, 200);
    const JsonValue economy = exportEconomy();
    const Answer bank = Get(client, "bank");
    // The whole record is compared, not just the balance, so the export and the client's view must
    // also agree on fields such as the id and the time.
    EXPECT_TRUE(ZDCore::Utils::JsonEquivalent(economy["bank"], JsonValue(Hit(bank, "bank"))))
        << "the bank as the client sees it";
    EXPECT_EQ(economy["bank"]["balances"]["coin"].GetInt64(), 95);
    EXPECT_EQ(economy["base_inventory"]["balances"]["helmet"].GetInt64(), 1);
    EXPECT_EQ(economy["mutation_history_data"]["current_mutation_index"].GetInt64(), 2);
    // Applied mutations are listed in index order, each with the code and amount that were sent.
    ASSERT_EQ(economy["mutations"].AsList().size(), 2u);
    EXPECT_EQ(economy["mutations"][0]["mutation_index"].GetInt64(), 1);
    EXPECT_EQ(economy["mutations"][0]["object_type"].GetString(), "bank");
    EXPECT_EQ(economy["mutations"][0]["code"].GetString(), "coin");
    EXPECT_EQ(economy["mutations"][0]["amount"].GetInt64(), -5);
    EXPECT_EQ(economy["mutations"][1]["object_type"].GetString(), "base_inventory");
    EXPECT_EQ(economy["mutations"][1]["description"].GetString(), "none");
    // The upload carries no such field; the server sets it when it applies the mutation.
    EXPECT_GT(economy["mutations"][1]["applied_on"].GetInt64(), 0);
}

TEST_F(EconomyTest, UploadsOfTwoCopiesInAnyOrderKeepBalancesEqualToTheAppliedSum) {
    NimboTestClient client = Registered();
    // The seed is fixed, so a failing step comes up again on the next run with the same standard
    // library.
    std::mt19937 random(20261225);
    constexpr int SHARED = 6, LENGTH = 24;
    std::vector<Mutation> copies[2];
    for (int i = 1; i <= LENGTH; ++i) {
        for (int c = 0; c < 2; ++c) {
            // Copy 0 is filled first in this inner loop, so its last entry is the one for index i,
            // and copy 1 takes it over unchanged for indexes 1 to 6.
            if (c == 1 && i <= SHARED) {
                copies[1].push_back(copies[0].back());
                continue;
            }
            std::uniform_int_distribution<int> amount(-20, 30);
            // About two in three changes go to the bank. Amounts run from -20 to 30 and items
            // start from nothing, so a balance can fall below zero and the server must keep it as
            // it is.
            copies[c].push_back({i, random() % 3 != 0, random() % 2 ? "coin" : "gem", amount(random)});
            // The code drawn above is a currency, so an inventory change needs an item code in its
            // place.
            if (!copies[c].back().bank) copies[c].back().code = random() % 2 ? "helmet" : "power_boost";
        }
    }
    // The model begins with the registration gift. An item gets an entry once its first mutation
    // applies, and from then on it is checked after each upload.
    std::map<std::string, int64_t> bank{{"coin", 100}, {"gem", 5}}, inventory;
    int64_t storedIndex = 0;
    // For each copy, made counts the transactions it has produced so far and confirmed is how many
    // of those it knows the server has passed.
    int confirmed[2] = {0, 0}, made[2] = {0, 0};
    int64_t time = 1700000000000;
    for (int step = 0; step < 40; ++step) {
        const int c = random() % 2;
        // A copy gains 0 to 3 transactions per step, up to its 24.
        made[c] = std::min(LENGTH, made[c] + static_cast<int>(random() % 4));
        const int from = random() % 5 == 0 ? 0 : confirmed[c];  // sometimes an old window again
        // Index i is stored at position i - 1, so with from = 4 and made = 7 the window holds
        // indexes 5, 6 and 7. It is empty when nothing new was made.
        std::vector<Mutation> window(copies[c].begin() + from, copies[c].begin() + made[c]);
        const Answer answer = Upload(client, window, ++time);
        ASSERT_EQ(answer.code, 200) << answer.raw;
        for (const Mutation& m : window) {
            // With a stored index of 8, a window of 5 to 10 from the other copy adds just 9 and
            // 10. Its own 7 and 8 are lost for good, even where they differ from those applied.
            if (m.index <= storedIndex) continue;
            (m.bank ? bank : inventory)[m.code] += m.amount;
        }
        // The index moves after the sums, so the whole window is measured against the value the
        // server held when the upload arrived.
        for (const Mutation& m : window) storedIndex = std::max<int64_t>(storedIndex, m.index);
        const int64_t served = Hit(answer, "mutation_history_data").GetInt64("current_mutation_index");
        ASSERT_EQ(served, storedIndex) << "step " << step;
        // The other copy may have pushed the index past what this one has made: served 12 with
        // made 9 confirms 9. Without that limit a later window would start behind its own end. The
        // outer maximum keeps the value from going back.
        confirmed[c] = static_cast<int>(std::max<int64_t>(confirmed[c], std::min<int64_t>(served, made[c])));
        for (const auto& [code, amount] : bank) ASSERT_EQ(Balance(Hit(answer, "bank"), code), amount) << code << " step " << step;
        for (const auto& [code, amount] : inventory)
            ASSERT_EQ(Balance(Hit(answer, "base_inventory"), code), amount) << code << " step " << step;
    }
    // The run has to get past the shared part, or the diverging transactions would not have been
    // tested.
    EXPECT_GT(storedIndex, SHARED);
}

}  // namespace
}  // namespace NimboTest
