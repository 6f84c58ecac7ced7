#pragma once
// The game's progress bucket ("BUCKET_GAMEPLAY"): upgrade levels, progression indices, the smashable's
// health, counters and flags of the loop. Sub-keyed values use an upgrade type name ("HEIGHT", "POWER",
// "OFFLINE") or an earnings type name ("OFFLINE_EARNINGS", "OBJECT_DESTROYED") as sub-key.
#include <string>
#include <string_view>

#include "core/BucketBase.h"

/// The game's progress bucket. Ownership: owned by the save store.
class BucketGameplay final : public ZDCore::BucketBase {
public:
    static constexpr std::string_view BUCKET_GAMEPLAY = "BUCKET_GAMEPLAY";
    /// int, sub-key upgrade type name; default 1.
    static constexpr std::string_view LEVEL = "level";
    /// 64-bit, ms of time away banked for offline earnings.
    static constexpr std::string_view TIME_BANK = "time_bank";
    /// int, sub-key earnings type name.
    static constexpr std::string_view DOUBLE_BUTTON_IGNORE_COUNT = "double_button_ignore_count";
    /// int, sub-key upgrade type name.
    static constexpr std::string_view TIMES_UPGRADE_UNAVAILABLE = "times_upgrade_unavailable";
    /// int, index into the droppable progression.
    static constexpr std::string_view CURRENT_DROPPABLE_INDEX = "current_droppable_index";
    /// 64-bit, remaining health of the current object.
    static constexpr std::string_view SMASHABLE_HEALTH = "smashable_health";
    /// int, index into the object progression (never wrapped).
    static constexpr std::string_view CURRENT_SMASHABLE_INDEX = "current_smashable_index";
    /// int, games since the last upgrade.
    static constexpr std::string_view GAMES_WITHOUT_UPGRADING = "games_without_upgrading";
    /// 64-bit, epoch ms the finisher was last used.
    static constexpr std::string_view FINISHER_TIMEOUT = "finisher_timeout";
    /// int, drop counter reported by analytics.
    static constexpr std::string_view NUM_DROPS = "num_drops";
    /// bool, the finisher tutorial was seen.
    static constexpr std::string_view FINISHER_TUTORIAL_SEEN = "finisher_tutorial_seen";
    /// list of int, object indices whose chest was smashed.
    static constexpr std::string_view CHEST_LEVELS_PLAYED = "chest_levels_played";
    /// bool, the progression passed its end at least once.
    static constexpr std::string_view HAS_LOOPED_LEVELS = "has_looped_levels";

    /// Registers the thirteen keys above, in that order.
    void AddKeys(ZDCore::KeyBucketDict& keyBucketDict) override;
    /// "BUCKET_GAMEPLAY".
    std::string GetBucketKey() const override { return std::string(BUCKET_GAMEPLAY); }
};
