#pragma once
// UpgradeManager: the three upgrades (height, power, offline earnings) with their levels, cost and benefit
// curves, the purchase, the per-drop bookkeeping, and the offline earnings: the time bank filled with the
// time spent away, the offer shown on return and the notification scheduled when the player leaves.
//
// Curves (level L of the type; single-precision floats, truncated toward zero where money or counts result):
//   cost(L)            = cost.baseValue + cost.multiplier × L²       (L² as an integer)
//   height benefit(L)  = benefit.baseValue + benefit.multiplier × L  (crane sections)
//   power benefit      = damageMultiplier × (height level × power level) + standardDamage
//                        (the damage of a hit and its base earnings; the power record's benefit is unused)
//   offline benefit(L) = benefit.baseValue + benefit.multiplier × L² (money per whole minute away)
// Levels are stored under "level" + type name (default 1). The records are read from the current settings
// record on every call, so a settings update takes effect at once; a missing record gives 0 (cost, benefit).
//
// Offline earnings, when the component comes alive and on every resume: the time since the use statistics'
// last pause is added to "time_bank"; a bank above minTimeAway (capped at maxTimeAway) pays whole minutes ×
// the offline benefit, offered in "Prefabs/Popups/PopUpOfflineEarnings" when at least 1; then the bank is
// emptied and the pause stamp deleted, so each return offers only the latest absence.
// Main thread.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Event.h"
#include "core/MonoSingleton.h"
#include "gameplay/UpgradeType.h"

namespace ZDGameSettings {
class Upgrade;
class PowerUpgradeSettings;
class OfflineUpgradeSettings;
}  // namespace ZDGameSettings

/// What the offline-earnings popup (a PopUpBase registered at UpgradeManager::OFFLINE_EARNINGS_POPUP)
/// implements so that the upgrade manager can hand it the amount.
class IOfflineEarningsPopUp {
public:
    virtual ~IOfflineEarningsPopUp() = default;
    /// Shows `amount` and offers to collect it (called once, right after the popup was shown).
    virtual void Configure(int64_t amount) = 0;
};

/// The upgrades and offline earnings (single-instance scene component).
/// Ownership: owned by its object; holds no records (they belong to the settings record).
class UpgradeManager : public ZDCore::MonoSingleton<UpgradeManager> {
public:
    /// Handler of Upgraded: type, new level, whether it was free.
    using TypeDelegate = std::function<void(UpgradeType, int, bool)>;
    /// Raised by Upgrade after the new level is stored.
    static inline ZDCore::Event<UpgradeType, int, bool> Upgraded;
    /// Template of the popup that offers the offline earnings.
    static constexpr const char* OFFLINE_EARNINGS_POPUP = "Prefabs/Popups/PopUpOfflineEarnings";

    /// The stored level of `type` (default 1).
    int GetLevel(UpgradeType type) const;
    /// The price of the next level of `type` (0 without settings).
    int64_t GetCost(UpgradeType type) const;
    /// The benefit of `type` at its current level (0 without settings).
    float GetBenefit(UpgradeType type) const;
    /// The benefit of `type` once it is one level higher (the other upgrades as they are): what its next
    /// level would give, for the upgrade cards.
    float GetBenefitAfterUpgrade(UpgradeType type) const;
    /// Crane sections at the current height level.
    float GetHeightBenifit() const { return GetBenefit(UpgradeType::HEIGHT); }
    /// Damage (and base earnings) of a hit at the current height and power levels.
    float GetPowerBenefit() const { return GetBenefit(UpgradeType::POWER); }
    /// Money per whole minute away at the current offline level.
    float GetOfflineEarningsBenifit() const { return GetBenefit(UpgradeType::OFFLINE); }
    /// The money paid per whole minute away: the offline benefit truncated, as the earnings are computed.
    int64_t GetOfflineEarningsPerMinute() const { return static_cast<int64_t>(GetOfflineEarningsBenifit()); }
    /// True when the bank holds at least GetCost(type).
    bool CanAfford(UpgradeType type) const;
    /// True when the record caps the type and its level has reached the cap.
    bool IsAtLevelCap(UpgradeType type) const;
    /// The type's record of the current settings, or null.
    std::shared_ptr<ZDGameSettings::Upgrade> GetUpgradeSettingsForType(UpgradeType type) const;
    /// Buys (or grants, `wasFree`) the next level: pays the cost unless free, stores the level, raises
    /// Upgraded, notes the upgrade for this drop and sends the "upgrade_pressed" analytics event.
    /// Callers check CanAfford and IsAtLevelCap first. When the bank refuses the purchase nothing changes
    /// (no level, no event) and the answer is false.
    bool Upgrade(UpgradeType type, bool wasFree);
    /// True when the finisher was used in the current drop.
    bool DidUseFinisher() const { return m_finisherUsedThisRun; }
    /// The stored time bank, ms.
    int64_t GetTimeBank() const;

    /// Banks the time away, offers the offline earnings and empties the bank (see the file comment).
    void AccumulateAndOfferOfflineEarnings();
    /// Schedules the notification announcing the largest offline earnings, maxTimeAway ms from now.
    /// Nothing without the settings, gameplay or offline-earnings records.
    void ScheduleLeavingNotification();

    // ---- the curves, without state (null records give 0) ----
    /// cost.baseValue + cost.multiplier × level², truncated.
    static int64_t CostAtLevel(const ZDGameSettings::Upgrade* upgrade, int level);
    /// benefit.baseValue + benefit.multiplier × level.
    static float LinearBenefitAtLevel(const ZDGameSettings::Upgrade* upgrade, int level);
    /// benefit.baseValue + benefit.multiplier × level².
    static float SquareBenefitAtLevel(const ZDGameSettings::Upgrade* upgrade, int level);
    /// damageMultiplier × (heightLevel × powerLevel) + standardDamage.
    static float PowerBenefitAtLevels(const ZDGameSettings::PowerUpgradeSettings* power, int heightLevel, int powerLevel);
    /// The offline earnings of `timeBankMs` away: 0 when the bank is below 1 ms or at most minTimeAway;
    /// otherwise whole minutes of min(bank, maxTimeAway) × the benefit truncated.
    static int64_t OfflineEarnings(int64_t timeBankMs, int64_t minTimeAway, int64_t maxTimeAway, float offlineBenefit);

    /// Records the instance, then banks and offers the offline earnings.
    void Awake() override;
    /// Subscribes to GameStarted, FinisherPressed and RestartedGame (once, on first use).
    void Init() override;
    /// Pausing schedules the leaving notification; resuming banks and offers the offline earnings.
    void OnApplicationPause(bool paused) override;
    /// Ends the subscriptions.
    void OnDestroy() override;

private:
    float BenefitWithOneMoreLevel(UpgradeType type, bool oneMore) const;
    void OnGameStarted();

    bool m_upgradedThisRun = false;
    bool m_finisherUsedThisRun = false;
    bool m_dropInProgress = false;  // from the first GameStarted of a drop to RestartedGame
};
