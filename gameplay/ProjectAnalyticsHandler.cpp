/*
 * Collects game state from the save, the bank and the upgrade and object managers, and sends it as
 * analytics events. Numbers are brought into range before they are packed as JSON values: counters
 * through ToInt32, health through ClampLong, and the balance through a saturating sum. Nothing is
 * sent without the analytics service, and the game-over event also needs both managers.
 */
#include "gameplay/ProjectAnalyticsHandler.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "analytics/AnalyticsEvents.h"
#include "core/AnalyticsParam.h"
#include "core/Umbrella.h"
#include "core/Zandor.h"
#include "core/access/AnalyticsAccess.h"
#include "gameplay/ObjectManager.h"
#include "gameplay/SimpleBank.h"
#include "gameplay/UpgradeManager.h"

using ZDAnalytics::Analytics::Events;
using ZDAnalytics::Analytics::Params;
using ZDCore::Utils::JsonValue;

namespace {
constexpr int64_t LONG_MAX_VALUE = std::numeric_limits<int64_t>::max();
constexpr int64_t LONG_MIN_VALUE = std::numeric_limits<int64_t>::min();

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int32_t ToInt32(int64_t value) {
    return static_cast<int32_t>(ProjectAnalyticsHandler::ClampLong(value, std::numeric_limits<int32_t>::min(),
                                                                   std::numeric_limits<int32_t>::max()));
}
}  // namespace

// The lower bound is applied last, so it wins if min is greater than max.
int64_t ProjectAnalyticsHandler::ClampLong(int64_t val, int64_t min, int64_t max) { return std::max(min, std::min(max, val)); }

int64_t ProjectAnalyticsHandler::TruncateToLong(float value) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable as a float; anything at or above it (or below -2^63) is out of range.
    if (value >= 9223372036854775808.0f) return LONG_MAX_VALUE;
    // Strictly less, because -2^63 itself fits in int64_t.
    if (value < -9223372036854775808.0f) return LONG_MIN_VALUE;
    return static_cast<int64_t>(value);
}

void ProjectAnalyticsHandler::SendGameOverEvent(float damage) {
    auto* analytics = ZDCore::Umbrella::Instance().Analytics();
    UpgradeManager* upgrades = UpgradeManager::Instance();
    ObjectManager* objects = ObjectManager::Instance();
    if (!analytics || !upgrades || !objects) return;
    // Full health stands in when no remaining health is saved, and a negative saved value is
    // reported as 0. The fallback is computed even when the key exists, so GetSmashableHealth may
    // store the looped flag here.
    const int64_t health = ClampLong(Zandor::GetLong("smashable_health", objects->GetSmashableHealth()), 0, LONG_MAX_VALUE);
    const int64_t money = SimpleBank::Instance() ? SimpleBank::Instance()->Money() : 0;
    // The fraction is dropped, so 12.9 counts as 12. The sum below tests money against the limit
    // minus earned before adding, since signed overflow is undefined: with earned 10, money above
    // the maximum minus 10 gives the maximum.
    const int64_t earned = TruncateToLong(damage);
    // money + earned without overflowing
    const int64_t balance = earned > 0 && money > LONG_MAX_VALUE - earned   ? LONG_MAX_VALUE
                            : earned < 0 && money < LONG_MIN_VALUE - earned ? LONG_MIN_VALUE
                                                                            : money + earned;
    analytics->SendEvent(
        Events::BONKAROO_GAME_OVER,
        ZDAnalytics::Analytics::AnalyticsParams{
            {Params::GAME_NUMBER, JsonValue(ToInt32(Zandor::GetInt("num_drops", 0)))},
            {Params::HEIGHT_LEVEL, JsonValue(ToInt32(upgrades->GetLevel(UpgradeType::HEIGHT)))},
            {Params::POWER_LEVEL, JsonValue(ToInt32(upgrades->GetLevel(UpgradeType::POWER)))},
            {Params::OFFLINE_LEVEL, JsonValue(ToInt32(upgrades->GetLevel(UpgradeType::OFFLINE)))},
            {Params::OBJECT_ID, JsonValue(objects->GetSmashableClientID())},
            {Params::DAMAGE, JsonValue(damage)},
            {Params::OBJECT_HEALTH, JsonValue(health)},
            {Params::CURRENCY_EARNED, JsonValue(damage)},
            {Params::CURRENCY_BALANCE, JsonValue(balance)},
            {Params::REWARD_USED, JsonValue(upgrades->DidUseFinisher())},
            {Params::SHAPE_ID, JsonValue(objects->GetDroppableClientID())},
        });
}

void ProjectAnalyticsHandler::SendUpgradeEvent(UpgradeType type, int64_t cost, int level, bool wasFree) {
    auto* analytics = ZDCore::Umbrella::Instance().Analytics();
    if (!analytics) return;
    std::string id(UpgradeTypeName(type));
    // The id is the type name in lower case. Taking unsigned char matters because tolower is
    // undefined for negative char values.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    analytics->SendEvent(Events::UPGRADE_PRESSED, ZDAnalytics::Analytics::AnalyticsParams{
                                                      {Params::LEVEL, JsonValue(ToInt32(level))},
                                                      {Params::COST, JsonValue(cost)},
                                                      {Params::UPGRADE_ID, JsonValue(std::move(id))},
                                                      {Params::REWARD_USED, JsonValue(wasFree)},
                                                  });
}
