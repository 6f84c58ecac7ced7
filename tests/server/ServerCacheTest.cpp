// The record store and the answers built from resource tables: normalisation, the store rule, stored
// answers for requests and the cache searches.
#include <gtest/gtest.h>

#include "core/JsonSerializer.h"
#include "engine/Clock.h"
#include "server/ServerCache.h"

using namespace ZDServer::Server;
using ZDServer::Requests::CacheSearchCriteria;
using ZDServer::Requests::ServerObjectFactory;

namespace {

// Feeds hand-written resource tables to a ServerCache and checks the records it stores and the
// answers it gives back. The small document types here are registered with ServerObjectFactory
// under the names used as "object_type" in the JSON. Answer() plays the part of a network reply by
// passing a table to CreateObjectHandler, while GetCachedObjectHandler is then asked for answers
// made from what is already stored. Both work on the fixture's one cache, so a later reply can
// change what an earlier answer reads. The clock is faked to make creation times exact.
struct TestPlayer : ServerObjectDocument {
    std::string country;
    int32_t level = 0;

protected:
    void AddMappings() override {
        ServerObjectDocument::AddMappings();
        AddMapping("country", &TestPlayer::country);
        AddMapping("level", &TestPlayer::level);
    }
};

// Adds nothing to its base; it exists so that tests can tell "this type or derived" lookups from
// exact-type ones.
struct TestVip : TestPlayer {};

// A record whose stored answers need other records ("needs" lists their ids).
struct TestBundle : ServerObjectDocument {
    ZDServer::Requests::ServerArray<std::string> needs;
    // Populate() comes before the read of needs. A record without a list returns an empty vector
    // and so has no dependencies.
    std::vector<std::string> GetCacheDependecies() override {
        Populate();
        return needs.value_or(std::vector<std::string>{});
    }

protected:
    void AddMappings() override {
        ServerObjectDocument::AddMappings();
        AddMapping("needs", &TestBundle::needs);
    }
};

// Bad JSON is reported as a non-fatal failure that quotes the text, and the test goes on with an
// empty table.
JsonTable Table(std::string_view json) {
    bool ok = false;
    JsonValue v = JSON::JsonDecode(json, ok);
    EXPECT_TRUE(ok) << json;
    return v.IsTable() ? v.AsTable() : JsonTable{};
}

class ServerCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServerObjectFactory::RegisterType<TestPlayer>("test_player");
        ServerObjectFactory::RegisterType<TestVip>("test_vip");
        ServerObjectFactory::RegisterType<TestBundle>("test_bundle");
        // The fake clock is static state, so TearDown clears it again; otherwise later tests in
        // the process would still see this time.
        Engine::Clock::SetFakeMs(1'000'000);
    }
    void TearDown() override { Engine::Clock::ClearFake(); }

    QueueItem Item(std::string key) {
        QueueItem item;
        item.cacheKey = std::move(key);
        return item;
    }
    // Calls that leave out the key share "k", so a test that later looks an answer up by key
    // passes its own.
    ResponsePtr Answer(std::string_view resources, std::string key = "k") {
        return cache.CreateObjectHandler(Table(resources), Item(std::move(key)));
    }

    ServerCache cache;
};

}  // namespace

TEST_F(ServerCacheTest, NonStandardTableIsNormalised) {
    auto answer = Answer(R"({"object_id": "a", "a": {"object_type": "test_player", "country": "DE"}, "x": 1,
                             "h": {"object_type": "test_player", "object_id": "h"}, "u": {"object_type": "nope"}})");
    // The top-level "object_id" names the key whose table is the hit, so "a" alone is in the order
    // and the other keys are treated as helpers.
    EXPECT_EQ(answer->GetOrder(), (std::vector<std::string>{"a"}));
    auto hit = answer->GetHit<TestPlayer>("a");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->country, "DE");
    EXPECT_EQ(answer->GetObjectId(), "a");
    // Non-standard keys became helpers; only tables of registered types became records.
    EXPECT_TRUE(answer->GetHelperObject("h"));
    EXPECT_FALSE(answer->GetHelperObject("x"));
    EXPECT_FALSE(answer->GetHelperObject("u"));
    EXPECT_EQ(cache.GetRecord<TestPlayer>("h")->objectID, "h");
}

TEST_F(ServerCacheTest, OrderKeepsMissingHitsAndCreationKeyComesFromExtraData) {
    auto answer = Answer(R"({"hits": {"a": {"object_type": "test_player"}, "b": {"object_type": "nope"}},
                             "order": ["a", "missing", "b"], "creation_key": "k1", "extra_data": {"creation_key": "k2"}})");
    EXPECT_EQ(answer->GetOrder(), (std::vector<std::string>{"a", "missing", "b"}));
    // Counts the order's three ids, whereas GetNumHitIDs counts the one hit that became a record;
    // "b" has an unregistered type and "missing" has no table.
    EXPECT_EQ(answer->GetNumHits(), 3);
    EXPECT_EQ(answer->GetNumHitIDs(), 1);
    EXPECT_TRUE(answer->GetHitFromIndex(0));
    EXPECT_FALSE(answer->GetHit("missing"));
    EXPECT_FALSE(answer->GetHitFromIndex(2));
    // Indexes just past either end give an empty result.
    EXPECT_FALSE(answer->GetHitFromIndex(3));
    EXPECT_FALSE(answer->GetHitFromIndex(-1));
    EXPECT_EQ(answer->GetCreationKey(), "k2");
    EXPECT_EQ(answer->GetCreationTime(), 1'000'000);

    // Without an order the hits' own order is used.
    auto unordered = Answer(R"({"hits": {"z": {"object_type": "test_player"}, "y": {"object_type": "test_player"}},
                                "helper_objects": {}, "creation_key": "c"})");
    EXPECT_EQ(unordered->GetOrder(), (std::vector<std::string>{"z", "y"}));
    EXPECT_EQ(unordered->GetCreationKey(), "c");
}

TEST_F(ServerCacheTest, StoreKeepsFirstCopyOnEqualUpdatedOnAndReplacesOnLater) {
    auto first = Answer(R"({"hits": {"p": {"object_type": "test_player", "updated_on": 5, "country": "A"}}, "order": ["p"]})");
    cache.SetCacheItemImportant("p", true);
    Engine::Clock::AdvanceFakeMs(10);
    auto second = Answer(R"({"hits": {"p": {"object_type": "test_player", "updated_on": 5, "country": "B"}}, "order": ["p"]})");
    EXPECT_EQ(second->GetHit<TestPlayer>("p")->country, "A");  // the store's (first) record
    // An answer keeps its own copy as a fallback, even when the store turned that copy down.
    EXPECT_EQ(std::static_pointer_cast<TestPlayer>(second->GetCacheFallbackObject("p"))->country, "B");
    EXPECT_EQ(cache.GetObject("p")->createdTime, 1'000'010);  // the held entry took the new time

    auto third = Answer(R"({"hits": {"p": {"object_type": "test_player", "updated_on": 6, "country": "C"}}, "order": ["p"]})");
    // GetHit reads through the store, so the first answer sees the record that came with the
    // third. Its fallback, checked below, still holds "A".
    EXPECT_EQ(first->GetHit<TestPlayer>("p")->country, "C");
    EXPECT_TRUE(cache.GetObject("p")->isImportant);  // importance carried over to the replacing entry
    EXPECT_EQ(std::static_pointer_cast<TestPlayer>(first->GetCacheFallbackObject("p"))->country, "A");
}

TEST_F(ServerCacheTest, SettingsHelperBecomesTheGameRecord) {
    // Factory registrations outlive the test. The result is kept so that "game" is unregistered at
    // the end only if this call added it.
    bool registeredHere = ServerObjectFactory::RegisterType<ServerObjectDocument>("game");
    auto answer = Answer(R"({"hits": {}, "order": [], "helper_objects": {"settings": {"updated_on": 3}}})");
    auto settings = answer->GetHelperObject("settings");
    ASSERT_TRUE(settings);
    // The helper's table carries neither an id nor a type; both are filled in because its key is
    // "settings".
    EXPECT_EQ(settings->objectID, "settings");
    EXPECT_EQ(settings->objectType, "game");
    EXPECT_EQ(settings->updatedOn, 3);
    EXPECT_EQ(cache.GetRecord("settings"), settings);
    if (registeredHere) ServerObjectFactory::Unregister("game");
}

TEST_F(ServerCacheTest, TypedHelperReaders) {
    auto answer = Answer(R"({"hits": {}, "order": [], "helper_objects": {
        "p": {"object_type": "test_player"}, "v": {"object_type": "test_vip"}, "b": {"object_type": "test_bundle"}}})");
    // The key "p" is not copied into the record, so without an "object_id" in the table the id
    // stays empty.
    EXPECT_EQ(answer->GetHelperObject<TestPlayer>()->objectID, "");  // the first T (or derived) helper
    EXPECT_EQ(answer->GetHelperObject<TestPlayer>(), answer->GetHelperObject("p"));
    EXPECT_EQ(answer->GetHelperObjects<TestPlayer>().size(), 2u);
    // Matches the exact type, so the derived "v" is left out, although GetHelperObjects above
    // counted it.
    auto exact = answer->GetHelperObjectsDictionary<TestPlayer>();
    EXPECT_EQ(exact.size(), 1u);
    EXPECT_TRUE(exact.count("p"));
    EXPECT_FALSE(answer->GetHelperObject<TestPlayer>("b"));
    cache.RemoveObject("p");
    EXPECT_EQ(answer->GetHelperObjects<TestPlayer>().size(), 1u);  // ids no longer stored are skipped
    EXPECT_TRUE(answer->GetHelperObject("p"));  // but the keyed reader falls back to the answer's own entry
}

TEST_F(ServerCacheTest, StoredAnswerByObjectIdsNeedsDependencies) {
    // Stores b and d1 but not d2, which leaves one of b's two dependencies unmet.
    Answer(R"({"hits": {"b": {"object_type": "test_bundle", "updated_on": 900000, "needs": ["d1", "d2"]},
                        "d1": {"object_type": "test_player", "updated_on": 800000}}, "order": ["b", "d1"]})",
           "network");
    QueueItem item = Item("q");
    item.request.cacheObjectIDs = std::vector<std::string>{"b"};
    EXPECT_FALSE(cache.GetCachedObjectHandler(item));  // d2 is missing

    // With the check off, the answer is built from what is there: b as the hit and d1 as a helper.
    item.request.requireCacheDependencies = false;
    auto answer = cache.GetCachedObjectHandler(item);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetOrder(), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(answer->GetHelperObject("d1"));
    EXPECT_EQ(answer->GetCreationTime(), 800000);  // the oldest "updated_on" involved
    // The answer built from records is itself stored under the item's key, which the last step of
    // this test relies on.
    EXPECT_EQ(cache.GetRequest("q"), answer);

    item.request.cacheObjectIDs = std::vector<std::string>{"b", "absent"};
    EXPECT_EQ(cache.GetCachedObjectHandler(item), answer);  // falls through to the answer stored under the key
}

TEST_F(ServerCacheTest, StoredAnswerByKeyIsRefreshedAndExtendedBySearch) {
    // Stored under "q" with version 1 of p; the reply under "other" then brings version 2 into the
    // store.
    auto network = Answer(R"({"hits": {"p": {"object_type": "test_player", "updated_on": 1}}, "order": ["p"]})", "q");
    Answer(R"({"hits": {"p": {"object_type": "test_player", "updated_on": 2, "country": "new"},
                        "v": {"object_type": "test_vip", "country": "FR"}}, "order": ["p", "v"]})",
           "other");
    QueueItem item = Item("q");
    auto stored = cache.GetCachedObjectHandler(item);
    ASSERT_EQ(stored, network);
    // The lookup returns the same answer object, but its fallback for p has been moved on to the
    // newer record.
    EXPECT_EQ(std::static_pointer_cast<TestPlayer>(stored->GetCacheFallbackObject("p"))->country, "new");

    // Only v matches FR, since p's country is now "new". The match goes in front and p, from the
    // original answer, stays behind it.
    item.request.hitCacheSearch = CacheSearchCriteria::Of<TestPlayer>({{"country", "FR"}}, true);
    stored = cache.GetCachedObjectHandler(item);
    EXPECT_EQ(stored->GetOrder(), (std::vector<std::string>{"v", "p"}));
    EXPECT_TRUE(stored->GetHit<TestVip>("v"));
}

TEST_F(ServerCacheTest, StoredAnswerBySearchAndSearchRules) {
    Answer(R"({"hits": {"a": {"object_id": "a", "object_type": "test_player", "country": "DE", "level": 1,
                              "updated_on": 999999},
                        "b": {"object_id": "b", "object_type": "test_vip", "country": "DE"},
                        "c": {"object_id": "c", "object_type": "test_player", "country": "FR"},
                        "d": {"object_id": "d", "object_type": "test_bundle"}}, "order": ["a", "b", "c", "d"]})",
           "network");
    auto ids = [](const std::vector<RecordPtr>& records) {
        std::vector<std::string> out;
        for (const auto& r : records) out.push_back(r->objectID);
        return out;
    };
    // A search for a base type also finds derived records, so the test_vip "b" is returned along
    // with "a".
    EXPECT_EQ(ids(cache.SearchCache(CacheSearchCriteria::Of<TestPlayer>({{"country", "DE"}}))),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ids(cache.SearchCache(CacheSearchCriteria::Of<TestVip>())), (std::vector<std::string>{"b"}));
    // Only string values match: the level is an int and the bundle has no country.
    EXPECT_TRUE(cache.SearchCache(CacheSearchCriteria::Of<TestPlayer>({{"level", "1"}})).empty());
    EXPECT_TRUE(cache.SearchCache(CacheSearchCriteria::Of<TestBundle>({{"country", ""}})).empty());

    QueueItem item = Item("s");
    item.request.hitCacheSearch = CacheSearchCriteria::Of<TestPlayer>({{"country", "DE"}});
    item.request.helperCacheSearch = std::vector<CacheSearchCriteria>{CacheSearchCriteria::Of<TestBundle>()};
    auto answer = cache.GetCachedObjectHandler(item);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetOrder(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(answer->GetHelperObject("d"));
    // The oldest value wins, and a missing one counts as 0 despite a's 999999.
    EXPECT_EQ(answer->GetCreationTime(), 0);  // b has no "updated_on"
    item.request.hitCacheSearch = CacheSearchCriteria::Of<TestPlayer>({{"country", "IT"}});
    // A fresh key keeps the answer already obtained for "s" from being returned when the search
    // finds nothing.
    item.cacheKey = "s2";
    EXPECT_FALSE(cache.GetCachedObjectHandler(item));
}

TEST_F(ServerCacheTest, ClearKeepsImportantEntriesAndKeptAnswers) {
    QueueItem toDisk = Item("disk");
    // This flag on the request marks the answer's records as important and keeps the answer itself
    // through Clear(); "plain" goes through the same steps without it and loses both.
    toDisk.request.cacheToDisk = true;
    cache.CreateObjectHandler(Table(R"({"hits": {"a": {"object_type": "test_player"}}, "order": ["a"]})"), toDisk);
    Answer(R"({"hits": {"b": {"object_type": "test_player"}}, "order": ["b"]})", "plain");
    EXPECT_TRUE(cache.GetObject("a")->isImportant);
    cache.Clear();
    EXPECT_TRUE(cache.GetObject("a"));
    EXPECT_FALSE(cache.GetObject("b"));
    EXPECT_TRUE(cache.GetRequest("disk"));
    EXPECT_FALSE(cache.GetRequest("plain"));
}

TEST_F(ServerCacheTest, TemporaryRecordsLeaveAnswersOnceRemoved) {
    auto temp = cache.CreateServerObject<TestPlayer>();
    EXPECT_TRUE(temp->isTempObject);
    EXPECT_EQ(temp->objectType, "test_player");
    EXPECT_EQ(cache.GetRecord(temp->objectID), temp);
    auto answer = std::make_shared<ResponseObjectHandler>(&cache);
    answer->AddHit(temp->objectID, cache.GetObject(temp->objectID));
    // "x" and "y" have no records at all, which separates ids that were never stored from a
    // temporary one that was removed.
    answer->m_order = {temp->objectID, "x", "y"};
    // Without criteria nothing is searched for; the call is made for its clean-up of the order.
    answer->SearchCache(std::nullopt, std::nullopt);
    EXPECT_EQ(answer->GetOrder().size(), 3u);  // still stored: kept
    cache.RemoveObject(temp->objectID);
    answer->SearchCache(std::nullopt, std::nullopt);
    // The removed temporary id is dropped, while the unknown ids keep their places.
    EXPECT_EQ(answer->GetOrder(), (std::vector<std::string>{"x", "y"}));
}
