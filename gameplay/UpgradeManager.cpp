/*
 * Turns stored levels and the current settings records into prices and benefits, sells levels, and
 * pays for time spent away. Static curve functions do the arithmetic; the member functions feed
 * them the level from the bucket and the record fetched on that call, so no price or benefit is
 * cached. Buying a level writes it to storage first and tells listeners afterwards. Game events
 * maintain the flags of the current drop and a stored streak of drops without an upgrade. Coming
 * alive and resuming both lead to the offline payout, while pausing schedules a notification from
 * the same records.
 */
#include "gameplay/UpgradeManager.h"

#include <algorithm>
#include <string>

#include "core/AnalyticsParam.h"
#include "core/Debugger.h"
#include "core/Saturating.h"
#include "core/SystemBuckets.h"
#include "core/TimeUtils.h"
#include "core/UseStatsManager.h"
#include "core/Zandor.h"
#include "gameplay/ProjectAnalyticsHandler.h"
#include "core/ui/PopUpBase.h"
#include "gameplay/BucketGameplay.h"
#include "game_settings/GameSettings.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/SimpleBank.h"

namespace {

// Null when there are no settings yet, so callers test the result before using it. The returned
// shared pointer keeps the record alive while a caller works with it.
std::shared_ptr<ZDGameSettings::GameplaySettings> Gameplay() {
    const auto settings = Zandor::GetGameSettings();
    return settings ? settings->gameplaySettings : nullptr;
}

}  // namespace

// ---- curves ----

int64_t UpgradeManager::CostAtLevel(const ZDGameSettings::Upgrade* upgrade, int level) {
    // A missing record or cost block gives a price of 0. The level is converted to float before
    // squaring, so a large level cannot overflow an int, and the saturating cast keeps an
    // oversized price within int64_t. With baseValue 100, multiplier 5 and level 3 the price is
    // 100 + 5 × 9 = 145.
    if (!upgrade || !upgrade->cost) return 0;
    const float square = static_cast<float>(level) * static_cast<float>(level);
    return ZDCore::Utils::SaturatingCast<int64_t>(upgrade->cost->baseValue + upgrade->cost->multiplier * square);
}

float UpgradeManager::LinearBenefitAtLevel(const ZDGameSettings::Upgrade* upgrade, int level) {
    if (!upgrade || !upgrade->benefit) return 0.f;
    return upgrade->benefit->baseValue + upgrade->benefit->multiplier * static_cast<float>(level);
}

float UpgradeManager::SquareBenefitAtLevel(const ZDGameSettings::Upgrade* upgrade, int level) {
    if (!upgrade || !upgrade->benefit) return 0.f;
    const float square = static_cast<float>(level) * static_cast<float>(level);
    return upgrade->benefit->baseValue + upgrade->benefit->multiplier * square;
}

float UpgradeManager::PowerBenefitAtLevels(const ZDGameSettings::PowerUpgradeSettings* power, int heightLevel,
                                           int powerLevel) {
    // The levels multiply each other, so each raises the worth of the other. With damageMultiplier
    // 2, standardDamage 10, height level 4 and power level 3 the result is 2 × 12 + 10 = 34; one
    // more power level gives 2 × 16 + 10 = 42.
    if (!power) return 0.f;
    return power->damageMultiplier * (static_cast<float>(heightLevel) * static_cast<float>(powerLevel)) + power->standardDamage;
}

int64_t UpgradeManager::OfflineEarnings(int64_t timeBankMs, int64_t minTimeAway, int64_t maxTimeAway,
                                        float offlineBenefit) {
    // The minimum is exclusive: a bank exactly equal to minTimeAway pays nothing.
    if (timeBankMs < 1 || timeBankMs <= minTimeAway) return 0;
    const int64_t paid = std::min(timeBankMs, maxTimeAway);
    // Both factors are cut to whole numbers before they are multiplied, so fractions of a minute
    // and of the benefit are lost. A bank of 5,430,000 ms with maxTimeAway 3,600,000 pays 60
    // minutes; at a benefit of 2.9 that is 60 × 2 = 120, not 174.
    const int64_t minutes = (paid / 1000) / 60;
    return ZDCore::Utils::SaturatingMul(minutes, ZDCore::Utils::SaturatingCast<int64_t>(offlineBenefit));
}

// ---- levels, costs, benefits ----

int UpgradeManager::GetLevel(UpgradeType type) const {
    return Zandor::GetInt(BucketGameplay::LEVEL, 1, UpgradeTypeName(type));
}

// Gives every type as the common base record, which is enough for cost and level cap. The power
// curve needs fields of its own record, so BenefitWithOneMoreLevel reads the gameplay settings
// directly instead of coming through here.
std::shared_ptr<ZDGameSettings::Upgrade> UpgradeManager::GetUpgradeSettingsForType(UpgradeType type) const {
    const auto gameplay = Gameplay();
    if (!gameplay) return nullptr;
    switch (type) {
        case UpgradeType::HEIGHT: return gameplay->heightUpgradeSettings;
        case UpgradeType::POWER: return gameplay->powerUpgradeSettings;
        case UpgradeType::OFFLINE: return gameplay->offlineEarningsUpgradeSettings;
    }
    return nullptr;
}

int64_t UpgradeManager::GetCost(UpgradeType type) const {
    // The price of the next level is taken at the current level: going from 3 to 4 costs
    // CostAtLevel(3). The temporary shared pointer lives until the end of this expression, so the
    // raw pointer stays valid during the call.
    return CostAtLevel(GetUpgradeSettingsForType(type).get(), GetLevel(type));
}

float UpgradeManager::GetBenefit(UpgradeType type) const { return BenefitWithOneMoreLevel(type, false); }

float UpgradeManager::GetBenefitAfterUpgrade(UpgradeType type) const { return BenefitWithOneMoreLevel(type, true); }

float UpgradeManager::BenefitWithOneMoreLevel(UpgradeType type, bool oneMore) const {
    const auto gameplay = Gameplay();
    if (!gameplay) return 0.f;
    // Adds the extra level only to the type being asked about. A preview of POWER therefore
    // combines the power level plus one with the height level as stored.
    const auto level = [&](UpgradeType of) { return GetLevel(of) + (oneMore && of == type ? 1 : 0); };
    switch (type) {
        case UpgradeType::HEIGHT:
            return LinearBenefitAtLevel(gameplay->heightUpgradeSettings.get(), level(UpgradeType::HEIGHT));
        case UpgradeType::POWER:
            return PowerBenefitAtLevels(gameplay->powerUpgradeSettings.get(), level(UpgradeType::HEIGHT),
                                        level(UpgradeType::POWER));
        case UpgradeType::OFFLINE:
            return SquareBenefitAtLevel(gameplay->offlineEarningsUpgradeSettings.get(), level(UpgradeType::OFFLINE));
    }
    return 0.f;
}

bool UpgradeManager::CanAfford(UpgradeType type) const { return SimpleBank::Instance()->CanAfford(GetCost(type)); }

bool UpgradeManager::IsAtLevelCap(UpgradeType type) const {
    const auto upgrade = GetUpgradeSettingsForType(type);
    // A missing record or level block means no cap. The comparison is >= so that a stored level
    // already above the cap, for example 12 after the settings set it to 10, still counts as
    // capped.
    if (!upgrade || !upgrade->levelSettings) return false;
    return upgrade->levelSettings->isCapped && GetLevel(type) >= upgrade->levelSettings->levelCap;
}

bool UpgradeManager::Upgrade(UpgradeType type, bool wasFree) {
    // Must be read before the new level is stored, because GetCost depends on the stored level.
    // Read later, the analytics event would report the price of the following level instead of the
    // one just bought. A free upgrade also reports this price, though the bank is not asked to pay
    // it.
    const int64_t cost = GetCost(type);
    // A level is only ever raised for money actually paid (or for a granted free upgrade).
    if (!wasFree && !SimpleBank::Instance()->Purchase(cost)) {
        ZDCore::Debugger::Warning("upgrade " + std::string(UpgradeTypeName(type)) + " refused: the purchase of " +
                              std::to_string(cost) + " failed",
                          ZDCore::Subsystem::Gameplay);
        return false;
    }
    const int level = GetLevel(type) + 1;
    // Stored before Upgraded is raised, so a handler that calls GetLevel, GetCost or GetBenefit
    // already sees the new level.
    Zandor::SetInt(BucketGameplay::LEVEL, level, UpgradeTypeName(type));
    Upgraded.Raise(type, level, wasFree);
    m_upgradedThisRun = true;
    ProjectAnalyticsHandler::SendUpgradeEvent(type, cost, level, wasFree);
    return true;
}

int64_t UpgradeManager::GetTimeBank() const { return Zandor::GetLong(BucketGameplay::TIME_BANK, 0); }

// ---- lifecycle and drop bookkeeping ----

void UpgradeManager::Awake() {
    MonoSingleton::Awake();
    // An instance marked for destruction must stop here: going on would empty the shared time bank
    // and delete the pause stamp.
    if (IsPendingDestroy()) return;
    AccumulateAndOfferOfflineEarnings();
}

void UpgradeManager::Init() {
    GameplayEvents::GameStarted.Subscribe(this, [this] { OnGameStarted(); });
    // The finisher flag stays set until RestartedGame, so DidUseFinisher still answers for a drop
    // after its impact.
    GameplayEvents::FinisherPressed.Subscribe(this, [this] { m_finisherUsedThisRun = true; });
    GameplayEvents::RestartedGame.Subscribe(this, [this] {
        m_finisherUsedThisRun = false;
        m_dropInProgress = false;
    });
}

// The handlers capture this, so they must be gone before the component is.
void UpgradeManager::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this);
    GameplayEvents::FinisherPressed.Unsubscribe(this);
    GameplayEvents::RestartedGame.Unsubscribe(this);
}

void UpgradeManager::OnGameStarted() {
    // A normal drop raises GameStarted twice (tap and release): only its first one starts a drop.
    if (!m_dropInProgress) {
        m_dropInProgress = true;
        // The streak grows only when all three upgrades were affordable and none was bought since
        // the previous GameStarted. A streak of 2 becomes 3 in that case; one upgrade out of
        // reach, or one bought, sets it back to 0.
        const bool allAffordable =
            CanAfford(UpgradeType::HEIGHT) && CanAfford(UpgradeType::POWER) && CanAfford(UpgradeType::OFFLINE);
        if (allAffordable && !m_upgradedThisRun) {
            Zandor::IncrementAndSetInt(BucketGameplay::GAMES_WITHOUT_UPGRADING, {}, 1);
        } else {
            Zandor::SetInt(BucketGameplay::GAMES_WITHOUT_UPGRADING, 0);
        }
    }
    // Cleared only after the streak has been decided, since that decision reads it. From here on,
    // an upgrade counts towards the next drop.
    m_upgradedThisRun = false;
}

void UpgradeManager::OnApplicationPause(bool paused) {
    if (paused) {
        ScheduleLeavingNotification();
    } else {
        AccumulateAndOfferOfflineEarnings();
    }
}

// ---- offline earnings ----

void UpgradeManager::AccumulateAndOfferOfflineEarnings() {
    auto* core = ZDCore::Umbrella::Instance().Core();
    const ZDCore::UseStatsManager* stats = core ? core->GetUseStats() : nullptr;
    const int64_t lastPause = stats ? stats->GetLastSessionFinishedTimeStamp() : 0;
    // Without a stamp, or without the core, no time is added. If the device clock was set back,
    // the difference is negative and the bank is left as it is.
    const int64_t away = lastPause > 0 ? ZDCore::Utils::TimeUtils::GetEpochTimeMills() - lastPause : 0;
    // Written before the earnings are computed, because the call below reads the bank from storage
    // again.
    if (away > 0) Zandor::SetLong(BucketGameplay::TIME_BANK, ZDCore::Utils::SaturatingAdd(GetTimeBank(), away));

    const auto gameplay = Gameplay();
    const auto offline = gameplay ? gameplay->offlineEarningsUpgradeSettings : nullptr;
    if (offline) {
        const int64_t amount =
            OfflineEarnings(GetTimeBank(), offline->minTimeAway, offline->maxTimeAway, GetOfflineEarningsBenifit());
        if (amount >= 1) {
            auto* popup = ZDCore::PopUpBase::ShowPopup<ZDCore::PopUpBase>(OFFLINE_EARNINGS_POPUP);
            if (auto* offer = dynamic_cast<IOfflineEarningsPopUp*>(popup)) offer->Configure(amount);
        }
    }
    // Runs whether or not an offer was made, so absences too short to pay do not add up: with a
    // minimum of 5 minutes, two absences of 4 minutes pay nothing. Deleting the stamp keeps the
    // same absence from being banked a second time.
    Zandor::SetLong(BucketGameplay::TIME_BANK, 0);
    if (core) core->DeleteKey(ZDCore::BucketUseStats::SESSION_FINISHED_TIME_STAMP);
}

void UpgradeManager::ScheduleLeavingNotification() {
    const auto settings = Zandor::GetGameSettings();
    if (!settings || !settings->gameplaySettings || !settings->gameplaySettings->offlineEarningsUpgradeSettings) return;
    const auto& offline = *settings->gameplaySettings->offlineEarningsUpgradeSettings;
    // Without the notification's texts there is nothing to announce.
    if (!settings->projectPushNotificationSettings || !settings->projectPushNotificationSettings->maxOfflineEarnings) return;
    const auto& info = *settings->projectPushNotificationSettings->maxOfflineEarnings;
    // The same arithmetic as OfflineEarnings for an absence that reaches the maximum, so the
    // announced amount matches the later offer while level and settings stay the same. A
    // maxTimeAway of 7,200,000 ms at a benefit of 2.9 announces 120 × 2 = 240.
    const int64_t amount = ZDCore::Utils::SaturatingMul((offline.maxTimeAway / 1000) / 60,
                                                        ZDCore::Utils::SaturatingCast<int64_t>(GetOfflineEarningsBenifit()));
    const std::string message = Zandor::GetLocalisedText(info.message, {std::to_string(amount)});
    const std::string title = Zandor::GetLocalisedText(info.title);
    if (auto* core = ZDCore::Umbrella::Instance().Core()) {
        // The delay is maxTimeAway itself, the moment from which a longer absence earns nothing
        // more.
        core->CreateLocalPushNotification(offline.maxTimeAway, title, message, "");
    }
}
