#pragma once
// The bucket of the generic gameplay modules the game carries ("BUCKET_GAMEPLAYSUBMODULE"): the simple
// bank's balance and the generic progress manager's level.
#include <string>
#include <string_view>

#include "core/BucketBase.h"

/// The gameplay-modules bucket. Ownership: owned by the save store.
class BucketGameplaySubmodule final : public ZDCore::BucketBase {
public:
    static constexpr std::string_view BUCKET_GAMEPLAYSUBMODULE = "BUCKET_GAMEPLAYSUBMODULE";
    /// 64-bit, the money balance.
    static constexpr std::string_view SIMPLE_BANK_MONEY = "simple_bank_money";
    /// int, level counter of the generic progress manager.
    static constexpr std::string_view PROGRESS_MANAGER_LEVEL = "progress_manager_level";

    /// Registers SIMPLE_BANK_MONEY and PROGRESS_MANAGER_LEVEL.
    void AddKeys(ZDCore::KeyBucketDict& keyBucketDict) override;
    /// "BUCKET_GAMEPLAYSUBMODULE".
    std::string GetBucketKey() const override { return std::string(BUCKET_GAMEPLAYSUBMODULE); }
};
