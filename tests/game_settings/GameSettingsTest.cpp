// The settings record: defaults, key mapping, the variant accessors, wrong-kind values, the rule that another
// game's document never replaces the held one, and the shipped document.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/JsonSerializer.h"
#include "engine/Resources.h"
#include "game_settings/GameSettings.h"
#include "game_settings/GameSettingsExtensions.h"
#include "game_settings/GameSettingsScriptable.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"
#include "server/ServerObjectFactory.h"

using namespace ZDGameSettings;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

namespace {

// Checks how a JSON document becomes a GameSettings record and whether the shipped document keeps
// to the limits set here. Table decodes the text, and Parse hands the resulting table to a new
// record, whose fields are then compared with given values or with defaults. The test of competing
// documents goes through ResponseObjectHandler and one shared ServerCache instead, to see which
// record survives. The shipped tests load the asset, compare its keys with the table the record
// generates and check its tuning numbers against each other. For text that is not a JSON object,
// Table records a failure and returns an empty table, so the caller carries on.
JsonTable Table(std::string_view json) {
    bool ok = false;
    JsonValue v = JSON::JsonDecode(json, ok);
    EXPECT_TRUE(ok && v.IsTable()) << json;
    return v.IsTable() ? v.AsTable() : JsonTable{};
}

// Parses into a default-constructed record, so a key missing from the text keeps its constructed
// value. The result is a shared pointer because the accessors in GameSettingsExtensions take the
// record in that form.
std::shared_ptr<GameSettings> Parse(std::string_view json) {
    auto record = std::make_shared<GameSettings>();
    record->ParseResponse(Table(json), true);
    return record;
}

}  // namespace

TEST(GameSettingsRecord, NewRecordHasTheDefaults) {
    GameSettings s;
    EXPECT_EQ(s.abGroup, "default");
    EXPECT_EQ(s.gameID, "");
    // These two blocks are built together with the record, while the ones in the list below stay
    // null until a document names them. The assertions are fatal because both blocks are
    // dereferenced further down.
    ASSERT_TRUE(s.ratingsSettings);
    ASSERT_TRUE(s.gdpr);
    for (bool isNull : {!s.webImageSettings, !s.pushNotificationInfos, !s.links, !s.forceConnectionSettings,
                        !s.forceConnectionSettingsAndroid, !s.crossPromotionSettings, !s.mutationHistorySettings,
                        !s.analitycsSamplingSettings, !s.adSettings, !s.adSettingsAndroid, !s.adsPlacementProvider,
                        !s.nimboSettings, !s.gameplaySettings, !s.droppableSettings, !s.smashableSettings,
                        !s.projectPushNotificationSettings, !s.upgradeFTUESettings})
        EXPECT_TRUE(isNull);
    EXPECT_TRUE(s.ratingsSettings->iosNative);
    EXPECT_FALSE(s.ratingsSettings->androidEnabled);
    EXPECT_EQ(s.ratingsSettings->ratingReviewThreshold, 4);
    EXPECT_EQ(s.ratingsSettings->showAfterXGames, 2);
    // The answer follows androidEnabled, which starts as false; iosNative being true does not
    // matter.
    EXPECT_FALSE(RatingExtension::GetRatingEnabled(s.ratingsSettings));
    // A multiplier of 1 leaves the cool-down as it is.
    EXPECT_FLOAT_EQ(s.gdpr->interstitialGlobalCoolDownNoConsentMultiplier, 1.f);
}

TEST(GameSettingsRecord, MappingOrderIsDocumentKeysThenKitThenGame) {
    GameSettings s;
    std::vector<std::string> keys;
    for (const auto& field : s.GetMappings().Fields()) keys.push_back(field->Key());
    const std::vector<std::string> expected = {
        "object_id", "object_type", "deleted_on", "created_on", "updated_on", "gameID", "abGroup",
        "webImageSettings", "pushNotificationInfos", "links", "forceConnectionSettings",
        "forceConnectionSettingsAndroid", "crossPromotionGlobalSettings", "ratingsSettings", "mutationHistorySettings",
        "analyticsSampling", "gdpr", "adSettings", "adSettingsAndroid", "adsPlacementProviders", "nimboSettings",
        "gameplaySettings", "droppableSettings", "smashableSettings", "projectPushNotificationSettings",
        "upgradeFTUESettings"};
    // The whole list is compared, so an added, removed or moved key fails here. A key may differ
    // from its member's name, as crossPromotionGlobalSettings does for crossPromotionSettings.
    EXPECT_EQ(keys, expected);
    // Upgrade blocks put the shared upgrade keys first.
    PowerUpgradeSettings power;
    std::vector<std::string> powerKeys;
    for (const auto& field : power.GetMappings().Fields()) powerKeys.push_back(field->Key());
    EXPECT_EQ(powerKeys, (std::vector<std::string>{"cost", "benefit", "levelSettings", "order",
                                                   "numberOfTimesUpgradeUnavailableBeforeOffer",
                                                   "freeUpgradeAfterUpgrading", "standardDamage", "damageMultiplier",
                                                   "upgradesBeforeDroppableSwap"}));
}

TEST(GameSettingsRecord, DocumentWithoutGdprKeepsTheEUListAndReminder) {
    auto s = Parse(R"({"gameID": "quibblet"})");
    ASSERT_TRUE(s->gdpr);
    ASSERT_TRUE(s->gdpr->euCountries);
    EXPECT_EQ(*s->gdpr->euCountries, GDPR::DefaultEUCountries());
    // The comparison above takes its reference from the same function, so it would pass with any
    // content. The size, the two ends and the single CH pin down the list itself.
    EXPECT_EQ(s->gdpr->euCountries->size(), 29u);
    EXPECT_EQ(s->gdpr->euCountries->front(), "GB");
    EXPECT_EQ(s->gdpr->euCountries->back(), "AT");
    EXPECT_EQ(std::count(s->gdpr->euCountries->begin(), s->gdpr->euCountries->end(), "CH"), 1);
    EXPECT_EQ(s->gdpr->showGDPRReminderEveryX, 2);
    EXPECT_FALSE(s->gdpr->enabled);
    // A "gdpr" block that gives its own list replaces the default one; one without a list keeps it.
    auto own = Parse(R"({"gdpr": {"enabled": true, "euCountries": ["FR", "DE"]}})");
    EXPECT_TRUE(own->gdpr->enabled);
    // A given list replaces the default one and is not appended to it: the result has 2 entries,
    // not 31.
    EXPECT_EQ(*own->gdpr->euCountries, (std::vector<std::string>{"FR", "DE"}));
    EXPECT_EQ(Parse(R"({"gdpr": {"enabled": true}})")->gdpr->euCountries->size(), 29u);
}

// An empty gameplaySettings object creates that block but leaves the nested finisher block null,
// while an empty finisherSettings object is enough to create one with its defaults. Code that
// reads such a block has to allow for both cases.
TEST(GameSettingsRecord, FinisherBlockAbsentIsNullEmptyGivesItsDefaults) {
    EXPECT_FALSE(Parse(R"({"gameplaySettings": {}})")->gameplaySettings->finisherSettings);
    auto s = Parse(R"({"gameplaySettings": {"finisherSettings": {}}})");
    ASSERT_TRUE(s->gameplaySettings->finisherSettings);
    const FinisherSettings& f = *s->gameplaySettings->finisherSettings;
    EXPECT_TRUE(f.finisherEnabled);
    EXPECT_EQ(f.finisherAppearsAfterPlayerHasSmashed, 0);
    EXPECT_EQ(f.finisherTutorialAppearsAfterPlayerHasSmashed, 2);
    EXPECT_EQ(f.finisherCooldown, 30000);
    // The same for the other blocks with non-zero defaults.
    auto d = Parse(R"({"gameplaySettings": {"chestSettings": {}}, "droppableSettings": {},
                       "mutationHistorySettings": {}})");
    EXPECT_EQ(d->gameplaySettings->chestSettings->chestEveryXLevels, 3);
    EXPECT_EQ(d->gameplaySettings->chestSettings->chestBonusMultiplier, 2);
    EXPECT_EQ(d->gameplaySettings->dayNightTime, 120000);
    EXPECT_FLOAT_EQ(d->droppableSettings->maxDropVelocity, 50.f);
    EXPECT_FLOAT_EQ(d->droppableSettings->dropSpeedMultiplier, 1.1f);
    // A list the document does not give stays a null pointer, which is not the same as an empty
    // list.
    EXPECT_FALSE(d->droppableSettings->droppables);
    EXPECT_EQ(d->mutationHistorySettings->defaultTimeOut, 10);
    EXPECT_EQ(d->mutationHistorySettings->defaultPositiveMutationsCount, 10);
}

// The member is filled from crossPromotionGlobalSettings. A block under the member's own name is
// not mapped, so it is ignored and the pointer stays null.
TEST(GameSettingsRecord, CrossPromotionIsReadFromItsGlobalKeyOnly) {
    auto right = Parse(R"({"crossPromotionGlobalSettings": {"maxAdDownloadTime": 15000,
                           "imageBackupDisplayTime": 5000, "videoCacheExpireTime": 604800000}})");
    ASSERT_TRUE(right->crossPromotionSettings);
    EXPECT_EQ(right->crossPromotionSettings->maxAdDownloadTime, 15000);
    // The key and the member differ here as well: imageBackupDisplayTime in the document fills
    // ambientImageBackupDisplayTime.
    EXPECT_EQ(right->crossPromotionSettings->ambientImageBackupDisplayTime, 5000);
    EXPECT_EQ(right->crossPromotionSettings->videoCacheExpireTime, 604800000);
    EXPECT_FALSE(Parse(R"({"crossPromotionSettings": {"maxAdDownloadTime": 15000}})")->crossPromotionSettings);
}

TEST(GameSettingsRecord, AndroidVariantsWinWhenPresent) {
    struct Case {
        const char* json;
        int64_t expectedCoolDown;  // -1 = no block
        int32_t expectedBoots;     // -1 = no block
    };
    // With both blocks present the Android value 2 wins over 1; with the generic ones alone the
    // accessors fall back to 1. The third row has just an Android ad block, so the force
    // connection accessor finds nothing, and the empty document gives nothing for either.
    const Case cases[] = {
        {R"({"adSettings": {"interstitialGlobalCoolDown": 1, "bannerCountUpTime": 30000},
             "adSettingsAndroid": {"interstitialGlobalCoolDown": 2, "bannerCountUpTime": 99},
             "forceConnectionSettings": {"showAfterXBoots": 1},
             "forceConnectionSettingsAndroid": {"showAfterXBoots": 2}})", 2, 2},
        {R"({"adSettings": {"interstitialGlobalCoolDown": 1}, "forceConnectionSettings": {"showAfterXBoots": 1}})", 1, 1},
        {R"({"adSettingsAndroid": {"interstitialGlobalCoolDown": 2}})", 2, -1},
        {R"({})", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto s = Parse(c.json);
        auto ads = GameSettingsExtensions::GetAdSettings(s);
        auto force = GameSettingsExtensions::GetForceConnectionSettings(s);
        EXPECT_EQ(ads ? ads->interstitialGlobalCoolDown : -1, c.expectedCoolDown);
        EXPECT_EQ(force ? force->showAfterXBoots : -1, c.expectedBoots);
    }
    // The banner timer stays on the generic block even when the Android block has its own.
    auto both = Parse(cases[0].json);
    // Reads the generic block directly. Going through GetAdSettings would return the Android
    // block, whose timer is 99.
    EXPECT_EQ(both->adSettings->bannerCountUpTime, 30000);
    // A null record or block gives null or false, so callers may pass on what they hold without
    // checking it first.
    EXPECT_FALSE(GameSettingsExtensions::GetAdSettings(std::shared_ptr<GameSettings>()));
    EXPECT_FALSE(GameSettingsExtensions::GetForceConnectionSettings(std::shared_ptr<GameSettings>()));
    EXPECT_FALSE(RatingExtension::GetRatingEnabled(std::shared_ptr<RatingsSettings>()));
    // The two crossed cases show that androidEnabled alone decides: true with iosEnabled false
    // gives true, and the reverse gives false.
    EXPECT_TRUE(RatingExtension::GetRatingEnabled(
        Parse(R"({"ratingsSettings": {"androidEnabled": true, "iosEnabled": false}})")->ratingsSettings));
    EXPECT_FALSE(RatingExtension::GetRatingEnabled(
        Parse(R"({"ratingsSettings": {"androidEnabled": false, "iosEnabled": true}})")->ratingsSettings));
}

// Puts many wrong kinds into one document. A value that cannot be used affects its own field and
// not its neighbours: finisherCooldown is still read as 45000 right after an unusable
// finisherEnabled.
TEST(GameSettingsRecord, WrongKindsConvertOrKeepTheDefault) {
    auto s = Parse(R"({
        "abGroup": 7,
        "gdpr": {"enabled": 1, "showGDPRReminderEveryX": "5", "gdprAutoCloseTimer": 3, "euCountries": "GB"},
        "gameplaySettings": {"chestSettings": {"chestEveryXLevels": "x", "chestBonusMultiplier": 2.5},
                             "finisherSettings": {"finisherEnabled": 0, "finisherCooldown": "45000"},
                             "dayNightTime": true},
        "smashableSettings": {"smashables": {"crate": 1}, "loopLastX": 3.5,
                              "loopLastXHealth": "lots"},
        "droppableSettings": "not a block",
        "ratingsSettings": null
    })");
    EXPECT_EQ(s->abGroup, "7");                                 // string <- number
    EXPECT_FALSE(s->gdpr->enabled);                             // nothing converts to bool
    EXPECT_EQ(s->gdpr->showGDPRReminderEveryX, 5);              // int <- decimal text
    EXPECT_FLOAT_EQ(s->gdpr->gdprAutoCloseTimer, 3.f);          // float <- int
    EXPECT_EQ(s->gdpr->euCountries->size(), 29u);               // not a list: the default stays
    EXPECT_EQ(s->gameplaySettings->chestSettings->chestEveryXLevels, 3);     // text that is no number
    // This case and loopLastX below settle the rounding rule together. Rounding halves up would
    // turn 2.5 into 3, and cutting off the fraction would turn 3.5 into 3.
    EXPECT_EQ(s->gameplaySettings->chestSettings->chestBonusMultiplier, 2);  // 2.5 rounds half to even
    // This flag starts as true and stays true when given 0, just as the gdpr flag stays false when
    // given 1, so neither number is read as a flag.
    EXPECT_TRUE(s->gameplaySettings->finisherSettings->finisherEnabled);
    EXPECT_EQ(s->gameplaySettings->finisherSettings->finisherCooldown, 45000);
    // The reverse holds too: true is not taken as 1 for a number, and the default stays.
    EXPECT_EQ(s->gameplaySettings->dayNightTime, 120000);
    EXPECT_FALSE(s->smashableSettings->smashables);             // an object where a list belongs
    EXPECT_EQ(s->smashableSettings->loopLastX, 4);              // 3.5 rounds half to even
    EXPECT_EQ(s->smashableSettings->loopLastXHealth, 0);
    ASSERT_TRUE(s->droppableSettings);                          // a block given as text: its defaults
    EXPECT_FLOAT_EQ(s->droppableSettings->maxDropVelocity, 50.f);
    ASSERT_TRUE(s->ratingsSettings);                            // null is skipped: the constructed block stays
    EXPECT_EQ(s->ratingsSettings->showAfterXGames, 2);
}

TEST(GameSettingsRecord, ProgressionEntriesSortByOrder) {
    auto s = Parse(R"({"smashableSettings": {"smashables": [
                           {"smashableClientID": "c", "order": 3, "health": 30},
                           {"smashableClientID": "a", "order": 1, "health": 10},
                           {"smashableClientID": "b", "order": 2, "health": 20.0}]},
                       "droppableSettings": {"droppables": [
                           {"droppableClientID": "y", "order": 5}, {"droppableClientID": "x", "order": -1}]}})");
    // The entries stand in the document with orders 3, 1 and 2. The ids are joined in the order
    // visited, so the text reads abc only if the list really was sorted.
    std::string ids;
    int64_t total = 0;
    for (const auto& e : s->smashableSettings->SortedSmashables()) {
        ids += e->smashableClientID;
        total += e->health;
    }
    EXPECT_EQ(ids, "abc");
    // The sum is 10 + 20 + 30. The middle health is written as 20.0 and must still arrive as the
    // whole number 20.
    EXPECT_EQ(total, 60);
    auto drops = s->droppableSettings->SortedDroppables();
    ASSERT_EQ(drops.size(), 2u);
    // A negative order is valid and sorts before 5.
    EXPECT_EQ(drops[0]->droppableClientID, "x");
    // Without a list the accessor returns an empty result, so callers can loop over it without a
    // null check.
    EXPECT_TRUE(SmashableSettings().SortedSmashables().empty());
}

TEST(GameSettingsRecord, AnotherGamesDocumentNeverReplacesTheHeldOne) {
    // Ties the record class to its object type, which must happen before the first answer is
    // handled so that the settings object can be built as a GameSettings.
    ZDServer::Requests::ServerObjectFactory::RegisterType<GameSettings>(GameSettings::OBJECT_TYPE);
    ZDServer::Server::ServerCache cache;
    // Wraps a settings document the way the backend sends it and runs a new response handler over
    // it. The cache is shared by the calls, so it is what carries a record from one answer to the
    // next.
    auto answer = [&](const std::string& gameID, int64_t updatedOn) {
        JsonTable settings = Table(R"({"abGroup": "g"})");
        settings.Set("gameID", gameID);
        settings.Set("updated_on", updatedOn);
        JsonTable resources{{"helper_objects", JsonValue(JsonTable{{"settings", JsonValue(settings)}})}};
        ZDServer::Server::ResponseObjectHandler response(std::move(resources), &cache);
        return response.GetHelperObject<GameSettings>(GameSettings::OBJECT_ID);
    };
    auto held = answer("quibblet", 100);
    ASSERT_TRUE(held);
    // The document gives no id of its own, yet the record carries the name that the cache lookup
    // below uses.
    EXPECT_EQ(held->objectID, "settings");
    // A later document of another game: the store keeps ours, and the answer reads the store's record.
    EXPECT_EQ(answer("other", 500), held);
    EXPECT_EQ(cache.GetRecord<GameSettings>("settings"), held);
    // A later document of this game replaces it; an equal stamp does not.
    auto newer = answer("quibblet", 200);
    // Pointers are compared, not contents: an accepted document yields a new object, and a refused
    // one gives back the object already held. The first record is still owned here, so the new one
    // cannot have taken over its address.
    EXPECT_NE(newer, held);
    EXPECT_EQ(answer("quibblet", 200), newer);

    GameSettings other;
    other.gameID = "other";
    other.updatedOn = 150;  // later than the held one, yet never newer
    // Even with nothing to compare against, a record of another game does not count as newer.
    EXPECT_FALSE(other.IsNewer(nullptr));
    EXPECT_FALSE(other.IsNewer(held.get()));
    // The reverse direction works, since this record belongs to this game and its stamp of 200 is
    // later than 150.
    EXPECT_TRUE(newer->IsNewer(&other));
}

// ---- the shipped document ----

namespace {

/// Every key of `doc` must be a key the record maps (a misspelt key would silently keep a default).
void ExpectEveryKeyMapped(const JsonTable& doc, const JsonTable& tableForm, const std::string& path) {
    // Walks two tables in step: the document as written, and the table the record generates from
    // its own mappings. A key that is missing from the second one is a key the record does not
    // map.
    for (const auto& [key, value] : doc) {
        const JsonValue* mapped = tableForm.Find(key);
        EXPECT_TRUE(mapped) << "unmapped key " << path << key;
        if (!mapped) continue;
        // Values are not compared, only keys. The walk goes deeper where both sides hold a table
        // or both hold a list, and any other pairing ends with the key check.
        if (value.IsTable() && mapped->IsTable()) {
            ExpectEveryKeyMapped(value.AsTable(), mapped->AsTable(), path + key + ".");
        } else if (value.IsList() && mapped->IsList()) {
            const auto& docList = value.AsList();
            const auto& formList = mapped->AsList();
            // Fatal because the loop below uses one index for both lists. It leaves this call
            // only, so the callers go on with their remaining keys.
            ASSERT_EQ(docList.size(), formList.size()) << path << key;
            // The index becomes part of the path, so a bad key in the fourth smashable is reported
            // under smashableSettings.smashables[3].
            for (std::size_t i = 0; i < docList.size(); ++i)
                if (docList[i].IsTable() && formList[i].IsTable())
                    ExpectEveryKeyMapped(docList[i].AsTable(), formList[i].AsTable(),
                                         path + key + "[" + std::to_string(i) + "].");
        }
    }
}

}  // namespace

TEST(GameSettingsShipped, DocumentParsesWithEverySection) {
    // Loads the raw text instead of the finished asset, because the key check below needs the
    // document as it was written.
    auto text = Engine::Resources::LoadText(GameSettingsScriptable::SHIPPED_RESOURCE);
    ASSERT_TRUE(text) << "assets/Configs/GameSettings.json is missing";
    auto asset = GameSettingsScriptable::FromJson(*text);
    ASSERT_TRUE(asset);
    const GameSettings& s = *asset->gameSettings;
    EXPECT_TRUE(s.IsThisGame());

    // The text is decoded a second time into a plain table, where a key that the record ignored
    // while parsing can still be seen.
    ExpectEveryKeyMapped(JSON::JsonDecode(*text).AsTable(), asset->gameSettings->GenerateHashTable(), "");

    // These blocks are null in a new record, so a pointer that is set here came from the document.
    // The ratings and gdpr blocks are left out because they exist in any case.
    for (bool present : {!!s.webImageSettings, !!s.pushNotificationInfos, !!s.links, !!s.forceConnectionSettings,
                         !!s.forceConnectionSettingsAndroid, !!s.crossPromotionSettings, !!s.mutationHistorySettings,
                         !!s.analitycsSamplingSettings, !!s.adSettings, !!s.adSettingsAndroid,
                         !!s.adsPlacementProvider, !!s.nimboSettings, !!s.gameplaySettings, !!s.droppableSettings,
                         !!s.smashableSettings, !!s.projectPushNotificationSettings, !!s.upgradeFTUESettings})
        EXPECT_TRUE(present);
    const GameplaySettings& g = *s.gameplaySettings;
    ASSERT_TRUE(g.heightUpgradeSettings && g.powerUpgradeSettings && g.offlineEarningsUpgradeSettings &&
                g.objectDestroyedSettings && g.finisherSettings && g.chestSettings);
    // The casts give the three upgrade types one common pointer type, which the list in the loop
    // needs. The assertion above has already made sure that none of them is null.
    for (const Upgrade* u : {static_cast<const Upgrade*>(g.heightUpgradeSettings.get()),
                             static_cast<const Upgrade*>(g.powerUpgradeSettings.get()),
                             static_cast<const Upgrade*>(g.offlineEarningsUpgradeSettings.get())})
        EXPECT_TRUE(u->cost && u->benefit && u->levelSettings);
    ASSERT_TRUE(s.projectPushNotificationSettings->maxOfflineEarnings);
}

// Holds the shipped numbers to ranges and to relations between them. A changed damage, health or
// cost can fail here although the document still parses.
TEST(GameSettingsShipped, TuningKeepsItsPromises) {
    auto asset = GameSettingsScriptable::Load();
    ASSERT_TRUE(asset);
    const GameSettings& s = *asset->gameSettings;
    const GameplaySettings& g = *s.gameplaySettings;
    const auto smashables = s.smashableSettings->SortedSmashables();
    const auto droppables = s.droppableSettings->SortedDroppables();
    EXPECT_GE(smashables.size(), 12u);
    EXPECT_LE(smashables.size(), 20u);
    EXPECT_GE(droppables.size(), 4u);
    EXPECT_LE(droppables.size(), 6u);
    EXPECT_GE(s.smashableSettings->loopLastX, 1);
    // The count may run from 1 up to the number of smashables, both included. A negative value
    // would turn into a huge one in the cast and fail here as well.
    EXPECT_LE(static_cast<std::size_t>(s.smashableSettings->loopLastX), smashables.size());

    // A new player (height 1, power 1) needs two or three drops for the first object, and the objects only
    // get tougher.
    const PowerUpgradeSettings& power = *g.powerUpgradeSettings;
    // Damage at power 1 is the multiplier times 1 plus the standard damage, and the cast cuts off
    // any fraction.
    const int64_t firstDamage = static_cast<int64_t>(power.damageMultiplier * 1.f + power.standardDamage);
    // Fatal because the next step divides by this value.
    ASSERT_GT(firstDamage, 0);
    // Divides and rounds up, since a started drop counts as a whole one. With a damage of 10, a
    // health of 25 gives 34 / 10 = 3 drops and a health of 20 gives 29 / 10 = 2.
    const int64_t firstDrops = (smashables.front()->health + firstDamage - 1) / firstDamage;
    EXPECT_GE(firstDrops, 2);
    EXPECT_LE(firstDrops, 3);
    // The rise must be strict, so two neighbours with equal health fail.
    for (std::size_t i = 1; i < smashables.size(); ++i) EXPECT_GT(smashables[i]->health, smashables[i - 1]->health);
    // May equal the health of the last object but not fall below it.
    EXPECT_GE(s.smashableSettings->loopLastXHealth, smashables.back()->health);

    // The first height or power upgrade is affordable after one or two drops.
    auto firstCost = [](const Upgrade& u) { return static_cast<int64_t>(u.cost->baseValue + u.cost->multiplier * 1.f); };
    // The cost at level 1 is the base value plus the multiplier. The lower of the two counts, so
    // either upgrade may be dearer on its own; the offline earnings upgrade is not considered.
    const int64_t cheapest = std::min(firstCost(*g.heightUpgradeSettings), firstCost(power));
    EXPECT_GT(cheapest, 0);
    // The limit treats what a drop earns as equal to its damage: with a first damage of 10, the
    // cheaper upgrade may cost up to 20.
    EXPECT_LE(cheapest, 2 * firstDamage);

    EXPECT_TRUE(g.finisherSettings->finisherEnabled);
    // This value and the chest and rating intervals below differ from the record's own defaults of
    // 0, 3 and 2, so a key that is not read shows up here.
    EXPECT_EQ(g.finisherSettings->finisherAppearsAfterPlayerHasSmashed, 2);
    EXPECT_EQ(g.chestSettings->chestEveryXLevels, 5);
    EXPECT_EQ(s.ratingsSettings->showAfterXGames, 5);
    EXPECT_TRUE(RatingExtension::GetRatingEnabled(s.ratingsSettings));
    EXPECT_TRUE(s.gdpr->enabled);
    EXPECT_EQ(*s.gdpr->euCountries, GDPR::DefaultEUCountries());

    // No interstitial in the first two drops: both start delays are far longer than two drops take (a drop
    // with its replay and reward popup lasts well under 30 s), and both interstitial locations are listed.
    auto ads = GameSettingsExtensions::GetAdSettings(asset->gameSettings);
    // The accessor prefers the Android block, and the shipped document has both, so the limits
    // below apply to adSettingsAndroid and not to adSettings.
    ASSERT_TRUE(ads && ads->interstitialLocationSettings);
    // Two drops of less than 30 seconds each stay under 60000 milliseconds.
    EXPECT_GE(ads->interstitialStartDelay, 60000);
    // The delay for a first-time player may equal the normal one but must not be shorter.
    EXPECT_GE(ads->firstTimeInterstitialStartDelay, ads->interstitialStartDelay);
    std::vector<std::string> locations;
    for (const auto& l : *ads->interstitialLocationSettings) locations.push_back(l->location);
    // The comparison covers the order as well, so swapping the two locations in the document
    // fails.
    EXPECT_EQ(locations, (std::vector<std::string>{"interstitial_gameover", "collect"}));
}
