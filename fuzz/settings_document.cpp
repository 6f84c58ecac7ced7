// The settings document into its record: every number the game turns into money, damage or counts lands
// inside its accepted range (a value outside keeps the default), and the record round-trips through its
// table form.
#include <cstdint>
#include <string>

#include "core/JsonSerializer.h"
#include "fuzz/RecordRoundTrip.h"
#include "game_settings/GameSettings.h"
#include "game_settings/SettingsRanges.h"

namespace {
template <class T, class R>
void InRange(T value, R range, const char* key, std::string_view input) {
    // Written as a negated "inside" test so that NaN fails too: comparisons with NaN are false,
    // whereas value < min || value > max would let it pass.
    if (!(value >= range.min && value <= range.max)) BonkFuzz::Fail("settings_document", key, input);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    const ZDCore::Utils::JsonValue doc = ZDCore::Utils::JsonSerializer::JsonDecode(input, ok);
    // Text that does not decode, or whose root is not a table, is no finding; the check also has
    // to come before AsTable below.
    if (!ok || !doc.IsTable()) return 0;
    ZDGameSettings::GameSettings settings;
    settings.ParseResponse(doc.AsTable(), true);
    using namespace ZDGameSettings::Ranges;
    // Sections are optional: one missing after parsing skips its checks, and each pointer-like
    // member is tested before it is read through.
    if (const auto& g = settings.gameplaySettings) {
        if (g->powerUpgradeSettings) {
            InRange(g->powerUpgradeSettings->damageMultiplier, MONEY_CURVE, "damageMultiplier out of range", input);
            InRange(g->powerUpgradeSettings->standardDamage, MONEY_CURVE, "standardDamage out of range", input);
            if (const auto& cost = g->powerUpgradeSettings->cost) InRange(cost->multiplier, MONEY_CURVE, "cost out of range", input);
        }
        if (g->heightUpgradeSettings && g->heightUpgradeSettings->benefit)
            InRange(g->heightUpgradeSettings->benefit->baseValue, BENEFIT_CURVE, "benefit out of range", input);
        if (g->offlineEarningsUpgradeSettings)
            InRange(g->offlineEarningsUpgradeSettings->maxTimeAway, DURATION_MS, "maxTimeAway out of range", input);
        // Only a lower bound is checked here, so 1 passes and 0 fails.
        if (g->dayNightTime < 1) BonkFuzz::Fail("settings_document", "dayNightTime below 1", input);
    }
    ZDGameSettings::GameSettings fresh;
    // Runs on the parsed record after its ranges have held, with a newly constructed record as the
    // other side.
    BonkFuzz::CheckRoundTrip("settings_document", settings, fresh, input);
    return 0;
}
