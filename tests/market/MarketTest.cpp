// The market on its own (no backend access object, so nothing goes out): the transaction history's merge
// and upload-due rules, what it stores and reloads, how upload answers confirm indexes, the derived
// product values, balances and buying.
#include <gtest/gtest.h>

#include "core/Umbrella.h"
#include "engine/Clock.h"
#include "engine/Preferences.h"
#include "market/MarketEvents.h"
#include "market/MarketManager.h"
#include "server/ProductExtensions.h"
#include "server/ResponseObjectHandler.h"
#include "tests/server/ServerFixture.h"

using namespace ZDMarket;
using ZDServer::Server::Product;
using ZDServer::Server::ProductExtensions;
using ZDServer::Server::ResponseObjectHandler;
using Engine::Preferences;
using ZDCore::Utils::JsonTable;

namespace {

class MarketTest : public BonkTest::ServerFixture {
protected:
    // The server is made last, after the Umbrella is cleared, and must exist before Answer() is
    // called, which takes the address of its cache.
    void SetUp() override {
        ServerFixture::SetUp();
        ZDCore::Umbrella::Instance().Clear();
        MakeServer();  // registers the record types and gives the answers their store; not in the Umbrella
    }
    // The market is destroyed first, while the Umbrella's contents and the server it may still
    // refer to are alive.
    void TearDown() override {
        market.reset();
        ZDCore::Umbrella::Instance().Clear();
        ServerFixture::TearDown();
    }
    ZDServer::Server::ResponsePtr Answer(const std::string& resources) {
        return std::make_shared<ResponseObjectHandler>(JSON::JsonDecode(resources).AsTable(), &server->GetServerCache());
    }
    // The record has the same id, "mh", in each answer, so callers pass a rising updatedOn to make
    // a later answer the newer state of that one record.
    ZDServer::Server::ResponsePtr HistoryAnswer(int index, int64_t updatedOn = 10) {
        return Answer(R"({"hits": {"mh": {"object_id": "mh", "object_type": "mutation_history_data", "updated_on": )" +
                      std::to_string(updatedOn) + R"(, "current_mutation_index": )" + std::to_string(index) +
                      R"(}}, "order": ["mh"]})");
    }
    // Calling this again in a test plays a restart: the old manager is destroyed by the assignment
    // before Initialise() runs, so the new one has only the stored state to start from. References
    // taken from the earlier market are dead afterwards.
    MarketManager& StartMarket() {
        market = std::make_unique<MarketManager>();
        market->Initialise();
        return *market;
    }
    // Valid only after StartMarket(); until then market is null.
    MutationHistoryManager& History() { return *market->GetMutationHistoryManager(); }
    // Gives the raw JSON text stored under the transaction's index.
    static std::string Stored(int index) { return Preferences::GetString("transhist_transaction_" + std::to_string(index)); }

    std::unique_ptr<MarketManager> market;
};

TEST_F(MarketTest, GainsMergeUntilAnUploadIsDueAndSpendsStandAlone) {
    StartMarket();
    int currencyEvents = 0;
    // The handler captures a local by reference, so it has to be unsubscribed before this test
    // returns.
    MarketEvents::CurrencyUpdated.Subscribe(this, [&] { ++currencyEvents; });
    // An amount of 0 is refused: it returns false, takes no index and raises no event, which is
    // why the event count below is 4 (one spend and three gains).
    EXPECT_FALSE(History().DoBankTransaction("coin", 0, "nothing"));
    ASSERT_TRUE(History().DoBankTransaction("coin", -3, ""));  // a spend: own transaction, upload due
    // The spend left an upload due, so "a" opens a transaction of its own at index 2. "b" and "c"
    // then merge into it: 5 + 5 + 5 = 15, with the descriptions joined by semicolons.
    for (const char* d : {"a", "b", "c"}) History().DoBankTransaction("coin", 5, d);
    auto pending = History().GetPendingMutations();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].amount, -3);
    EXPECT_EQ(pending[0].description, "none");
    EXPECT_EQ(pending[1].amount, 15);
    EXPECT_EQ(pending[1].description, "a;b;c");
    // The bank mutation is the sum of what is pending for the currency: -3 + 15 = 12.
    EXPECT_EQ(History().GetBankMutation("coin"), 12);
    EXPECT_EQ(currencyEvents, 4);
    // The stored id is the next free index, not the last one used: 1 and 2 are taken, so it reads
    // 3.
    EXPECT_EQ(Preferences::GetInt("transhist_transaction_id"), 3);

    // More than 10 s after the last upload: the gain still merges, but makes an upload due, so the next opens
    // a transaction of its own.
    Engine::Clock::SetFakeMs(START_MS + 11000);
    History().DoBankTransaction("coin", 1, "d");
    History().DoBankTransaction("coin", 1, "e");
    pending = History().GetPendingMutations();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[1].description, "a;b;c;d");
    EXPECT_EQ(pending[2].description, "e");
    // Inventory changes never merge.
    History().DoInventoryTransaction("helmet", 1);
    // A second, identical change still gets its own entry, so the three bank transactions and
    // these two make 5 pending, while the item balance adds both up to 2.
    History().DoInventoryTransaction("helmet", 1);
    EXPECT_EQ(History().GetPendingMutations().size(), 5u);
    EXPECT_EQ(History().GetInventoryItemBalance("helmet"), 2);
    MarketEvents::CurrencyUpdated.Unsubscribe(this);
}

TEST_F(MarketTest, EachTransactionIsOnDiskAtOnceAndReloadsAtStart) {
    StartMarket();
    History().DoBankTransaction("coin", -4, "spend");
    History().DoInventoryTransaction("helmet", 1);
    // What the store holds on disk (a crash now keeps it).
    ReloadPreferences();
    // The spend took index 1 and the helmet index 2, so the next index on disk is 3.
    EXPECT_EQ(Preferences::GetInt("transhist_transaction_id"), 3);
    MutationHistoryManager::Mutation first, second;
    ASSERT_TRUE(MutationHistoryManager::Mutation::FromJson(Stored(1), first)) << Stored(1);
    ASSERT_TRUE(MutationHistoryManager::Mutation::FromJson(Stored(2), second)) << Stored(2);
    EXPECT_EQ(first.amount, -4);
    EXPECT_EQ(first.description, "spend");
    EXPECT_EQ(second.objectType, MutationHistoryManager::ObjectType::INVENTORY);
    EXPECT_EQ(second.objectKey, "helmet");

    // Current index 5, last confirmed 2: 3 and 4 come back (4 without a type is dropped, 5 is not pending).
    Preferences::SetInt("transhist_transaction_id", 5);
    // Both ends are exclusive: an index is reloaded when it is above the last confirmed one and
    // below the current one. The entries for 1 and 2 written earlier are still stored but count as
    // confirmed, so the -4 spend does not come back.
    Preferences::SetInt("last_transhist_transaction_id", 2);
    Preferences::SetString("transhist_transaction_3", R"({"mutationIndex": 3, "amount": 7, "type": "transaction", "description": "x", "objectType": 0, "objectKey": "coin"})");
    Preferences::SetString("transhist_transaction_4", R"({"mutationIndex": 4, "amount": 9, "type": "", "description": "", "objectType": 0, "objectKey": "coin"})");
    StartMarket();
    const auto pending = History().GetPendingMutations();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].mutationIndex, 3);
    // No bank answer was given in this test, so the balance is the reloaded gain alone: 7, not the
    // 16 it would be if the dropped entry's 9 counted.
    EXPECT_EQ(market->GetBalanceForCurrency("coin"), 7);
}

TEST_F(MarketTest, OnlyAnAnswerWithAHigherIndexConfirmsTransactions) {
    StartMarket();
    // Spends never merge, so the eight calls take indexes 1 to 8.
    for (int i = 0; i < 8; ++i) History().DoBankTransaction("coin", -1, "spend");
    // An answer with index 7 confirms everything up to and including 7: those entries leave both
    // the pending list and the store, and only the spend at index 8 still counts, hence -1.
    History().OnUploadAnswer(HistoryAnswer(7, 10));
    EXPECT_EQ(Preferences::GetInt("last_transhist_transaction_id"), 7);
    for (int i = 1; i <= 7; ++i) EXPECT_FALSE(Preferences::HasKey("transhist_transaction_" + std::to_string(i))) << i;
    EXPECT_TRUE(Preferences::HasKey("transhist_transaction_8"));
    EXPECT_EQ(History().GetBankMutation("coin"), -1);

    // No history record, or a lower index (a late answer of an older upload): nothing is lowered or cleared.
    History().OnUploadAnswer(Answer(R"({"hits": {}, "order": []})"));
    // Index 3 is below the confirmed 7. Accepting it would move the mark back and make confirmed
    // transactions count as unsent again.
    History().OnUploadAnswer(HistoryAnswer(3, 20));
    EXPECT_EQ(History().GetLastMutationIndexSent(), 7);
    EXPECT_TRUE(Preferences::HasKey("transhist_transaction_8"));

    // Another copy of this install went further: the next index moves past what the backend applied.
    History().OnUploadAnswer(HistoryAnswer(12, 30));
    // 12 is past the local index, so the next one becomes 12 + 1 = 13. The pending spend at index
    // 8 is covered by the answer too, which empties the list.
    EXPECT_EQ(History().GetCurrentMutationIndex(), 13);
    EXPECT_TRUE(History().GetPendingMutations().empty());
    History().DoBankTransaction("coin", -1, "after");
    // The new spend takes 13 rather than 9, since the backend already counts 9 as applied and
    // would not see it as new.
    EXPECT_EQ(History().GetPendingMutations().at(0).mutationIndex, 13);
}

TEST_F(MarketTest, ProductValuesBalancesAndBuying) {
    StartMarket();
    // The answers are handed straight to the success handlers, so balances and products are filled
    // without a request. The coin balance of 100 and the one owned cape decide the purchase
    // results below.
    market->GetBankManager()->GetBankSuccess(
        Answer(R"({"hits": {"b": {"object_id": "b", "object_type": "bank", "updated_on": 5, "balances": {"coin": 100}}}, "order": ["b"]})"));
    market->GetInventoryItemManager()->InventorySuccess(
        Answer(R"({"hits": {"i": {"object_id": "i", "object_type": "base_inventory", "updated_on": 5, "balances": {"cape": 1}}}, "order": ["i"]})"));
    // Each product sets up one rule: p1 can be bought, p2 is inactive, p3 is not consumable and
    // already owned, p4 has a negative cost, p5 has no cost at all and p6 costs one coin more than
    // the balance. The category arrives as a helper object, which p1 refers to by id.
    market->GetProductManager()->GetProductsSuccess(Answer(R"({"hits": {
        "p1": {"object_id": "p1", "object_type": "product", "updated_on": 1, "code": "helmet", "client_id": "c-helmet", "name": "Helmet", "active": true, "show_in_shop": true, "category_id": "cat",
               "costs": [{"value": 50, "related_code": "coin"}], "side_effects": [{"quantity": 1, "related_code": "helmet"}, {"quantity": 2, "related_code": "coin"}, {"quantity": 3, "related_code": "coin"}]},
        "p2": {"object_id": "p2", "object_type": "product", "updated_on": 1, "code": "old", "active": false, "show_in_shop": true, "costs": [{"value": 1, "related_code": "coin"}], "side_effects": [{"quantity": 1, "related_code": "old"}]},
        "p3": {"object_id": "p3", "object_type": "product", "updated_on": 1, "code": "cape", "active": true, "consumable": false, "costs": [{"value": 1, "related_code": "coin"}], "side_effects": [{"quantity": 1, "related_code": "cape"}]},
        "p4": {"object_id": "p4", "object_type": "product", "updated_on": 1, "code": "refund", "active": true, "consumable": true, "costs": [{"value": -40, "related_code": "coin"}]},
        "p5": {"object_id": "p5", "object_type": "product", "updated_on": 1, "code": "free", "active": true, "consumable": true, "show_in_shop": false},
        "p6": {"object_id": "p6", "object_type": "product", "updated_on": 1, "code": "dear", "active": true, "consumable": true, "costs": [{"value": 101, "related_code": "coin"}]}},
        "order": ["p1", "p2", "p3", "p4", "p5", "p6"],
        "helper_objects": {"cat": {"object_id": "cat", "object_type": "product_category", "updated_on": 1, "code": "gear"}}})"));

    const auto helmet = market->GetProductWithCode("helmet");
    ASSERT_TRUE(helmet);
    EXPECT_EQ(ProductExtensions::GetCost(helmet.get()), 50);
    // Side effects with the same code are added up: 2 + 3 = 5 coins.
    EXPECT_EQ(ProductExtensions::GetCurrencyQuantity(helmet.get(), "coin"), 5);
    // The code list, by contrast, keeps the order and the duplicates, and includes currency codes.
    EXPECT_EQ(ProductExtensions::GetInventoryItemCodes(helmet.get()), (std::vector<std::string>{"helmet", "coin", "coin"}));
    // A product without costs reports -1 and an empty currency, so callers can tell it from one
    // with a cost of 0.
    EXPECT_EQ(ProductExtensions::GetCost(market->GetProductWithCode("free").get()), -1);
    EXPECT_EQ(ProductExtensions::GetCostCurrency(market->GetProductWithCode("free").get()), "");
    EXPECT_EQ(market->GetProductWithClientID("c-helmet"), helmet);
    auto* products = market->GetProductManager();
    // Products that leave out show_in_shop count as hidden, like p5 which sets it to false, so
    // only p1 is left. Passing true adds the inactive p2.
    EXPECT_EQ(products->GetAllShopProducts(false).size(), 1u);
    EXPECT_EQ(products->GetAllShopProducts(true).size(), 2u) << "the inactive one, never the hidden one";
    // The filter takes the category's code, "gear", not its id, "cat". p2 has no category, so
    // asking for inactive products adds nothing here.
    EXPECT_EQ(products->GetAllShopProducts("gear", true).size(), 1u);

    struct Case {
        const char* code;
        ProductManager::PurchaseResult result;
    };
    using R = ProductManager::PurchaseResult;
    // An inactive product, an owned one that is not consumable and a negative cost are errors. A
    // product with no cost is refused as unaffordable rather than given away, and 101 coins is
    // just over the 100 held.
    for (const Case& c : {Case{"old", R::ERROR}, Case{"cape", R::ERROR}, Case{"refund", R::ERROR},
                          Case{"free", R::CANNOT_AFFORD}, Case{"dear", R::CANNOT_AFFORD}}) {
        int calls = 0;
        // The callback must run exactly once and before BuyProduct returns: the count is checked
        // right after the call, and the lambda refers to locals of this loop round.
        market->BuyProduct(market->GetProductWithCode(c.code), [&](const auto& product, R result) {
            ++calls;
            EXPECT_EQ(product, nullptr) << c.code;
            EXPECT_EQ(result, c.result) << c.code;
        });
        EXPECT_EQ(calls, 1) << c.code;
        EXPECT_EQ(market->GetBalanceForCurrency("coin"), 100) << c.code << " changed nothing";
        EXPECT_TRUE(History().GetPendingMutations().empty()) << c.code;
    }
    EXPECT_TRUE(market->HasPurchasedProductWithClientID("c-helmet") == false);
    // Starts as NONE so that a callback that never runs fails the check below.
    R bought = R::NONE;
    market->BuyProduct(helmet, [&](const auto& product, R result) {
        EXPECT_EQ(product, helmet);
        bought = result;
    });
    EXPECT_EQ(bought, R::SUCCESS);
    // 100 - 50 = 50: the cost is taken at once, and the 5 coins among the side effects are not
    // part of this balance.
    EXPECT_EQ(market->GetBalanceForCurrency("coin"), 50);
    EXPECT_TRUE(market->HasPurchasedProduct(helmet.get()));
    // The pending spend counts at once, and the balance never reads below 0.
    market->DoCurrencyTransaction("coin", -80, "overspend");
    // 100 - 50 - 80 = -30, which is read as 0.
    EXPECT_EQ(market->GetBalanceForCurrency("coin"), 0);
}

}  // namespace
