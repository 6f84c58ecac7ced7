#pragma once
// The game's own analytics events: the drop's numbers after each drop ("bonkaroo_game_over_stats") and an
// upgrade bought or granted ("upgrade_pressed"). Both go through the analytics access object; without an
// analytics service they do nothing. Numbers are clamped into their target range before they are narrowed.
//
// Static only. Main thread.
#include <cstdint>

#include "gameplay/UpgradeType.h"

/// Builds and sends the game's analytics events.
class ProjectAnalyticsHandler {
public:
    /// After each drop: `damage` is the drop's damage multiplier as the game screen computes it.
    static void SendGameOverEvent(float damage);
    /// An upgrade of `type` reached `level` for `cost` (`wasFree`: granted, not bought).
    static void SendUpgradeEvent(UpgradeType type, int64_t cost, int level, bool wasFree);
    /// max(min, min(max, val)).
    static int64_t ClampLong(int64_t val, int64_t min, int64_t max);
    /// `value` truncated toward zero, clamped to the 64-bit range (NaN gives 0).
    static int64_t TruncateToLong(float value);
};
