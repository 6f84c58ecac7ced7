/*
 * Shows one upgrade's price, level and gain, and sells it for money or a reward video. Config is
 * the central refresh: Start, money changes and upgrades all go through it, and it calls the
 * virtual text steps that the height, power and offline kinds override. Config also resets the
 * state to NORMAL, so an offer has to be made after that reset, by Config itself or by OnUpgraded.
 * The count of unaffordable visits is stored through Zandor per upgrade type, while
 * s_initButtonCount is shared by all buttons and lasts for the process.
 */
#include "ui/UpgradeButton.h"

#include <charconv>

#include "core/Zandor.h"
#include "core/ui/UIAnimator.h"
#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "game_settings/GameplaySettings.h"
#include "gameplay/GameSounds.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/MoneyHelper.h"
#include "gameplay/SimpleBank.h"
#include "gameplay/UpgradeManager.h"
#include "ui/AdLocations.h"

namespace {

/// Shortest text that reads back as the same float ("4", "4.5").
std::string FloatText(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the string is built from the range up to end.
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

void UpgradeButton::SetWidgets(Engine::Text* cost, Engine::Text* level, std::string levelFormatKey,
                               Engine::GameObject* ambientFTUE, ZDCore::UIAnimator* anim) {
    m_cost = cost;
    m_level = level;
    m_levelStringFormatLocalKey = std::move(levelFormatKey);
    m_ambientFTUE = ambientFTUE;
    m_anim = anim;
}

void UpgradeButton::Awake() {
    UpgradeManager::Upgraded.Subscribe(this, [this](UpgradeType type, int level, bool wasFree) {
        OnUpgraded(type, level, wasFree);
    });
    // Any change of money can alter what is affordable, so the whole button is refreshed, but not
    // counted as a visit.
    SimpleBank::MoneyValueChanged.Subscribe(this, [this](int64_t) { Config(false); });
    GameplayEvents::ForceUpgradeFTUEShowing.Subscribe(this, [this] {
        if (auto* hint = m_ambientFTUE.Get()) hint->SetActive(false);
    });
    GameplayEvents::OfflineEarningsClosed.Subscribe(this, [this] { RefreshAffordableLook(); });
}

void UpgradeButton::OnDestroy() {
    // The handlers capture a raw this; one left subscribed would run on a destroyed button.
    UpgradeManager::Upgraded.Unsubscribe(this);
    SimpleBank::MoneyValueChanged.Unsubscribe(this);
    GameplayEvents::ForceUpgradeFTUEShowing.Unsubscribe(this);
    GameplayEvents::OfflineEarningsClosed.Unsubscribe(this);
}

void UpgradeButton::Start() {
    // Config goes first because it may switch to the video offer, which RefreshAffordableLook then
    // leaves alone.
    Config(true);
    RefreshAffordableLook();
    // Raised after Config, so the first three buttons see 0, 1 and 2 there and count no visit;
    // buttons of later screens see 3 and do.
    if (s_initButtonCount != BUTTON_COUNT) ++s_initButtonCount;
}

void UpgradeButton::Config(bool fromStartScreen) {
    UpgradeManager* upgrades = UpgradeManager::Instance();
    // Returns before the text steps, which would otherwise overwrite the max texts with a cost and
    // level.
    if (upgrades->IsAtLevelCap(m_type)) {
        SetMaxLevelVisual();
        return;
    }
    const std::string typeName(UpgradeTypeName(m_type));
    if (upgrades->CanAfford(m_type)) {
        m_currentState = State::NORMAL;
        // Being affordable on one visit restarts the count, so only visits in a row lead to an
        // offer.
        if (fromStartScreen) Zandor::SetInt(TIMES_UNAVAILABLE_KEY, 0, typeName);
    } else {
        PlayLook(LOOK_GREYED_OUT);
        m_currentState = State::NORMAL;
        if (fromStartScreen && s_initButtonCount == BUTTON_COUNT) {
            const int unavailable = Zandor::GetInt(TIMES_UNAVAILABLE_KEY, 0, typeName) + 1;
            Zandor::SetInt(TIMES_UNAVAILABLE_KEY, unavailable, typeName);
            auto settings = upgrades->GetUpgradeSettingsForType(m_type);
            // With a threshold of 3, the first two counted visits store 1 and 2; the third reaches
            // 3, makes the offer and stores 0. Without settings the count just keeps growing.
            if (settings && unavailable >= settings->numberOfTimesUpgradeUnavailableBeforeOffer) {
                SwitchToVideoOffer();
                Zandor::SetInt(TIMES_UNAVAILABLE_KEY, 0, typeName);
            }
        }
    }
    SetCostText();
    SetLevelText();
    if (auto* gain = m_gain.Get()) gain->SetText(NextLevelGainText());
    UpdateAmbientHint();
}

void UpgradeButton::SetGainText(Engine::Text* gain) { m_gain = gain; }

std::string UpgradeButton::NextLevelGainText() const {
    UpgradeManager* upgrades = UpgradeManager::Instance();
    if (upgrades->IsAtLevelCap(m_type)) return "";
    // Both benefits are truncated before subtracting, so the gain is a whole number: 1.5 to 3.2
    // gives 3 - 1 = 2.
    const auto now = static_cast<int64_t>(upgrades->GetBenefit(m_type));
    const auto next = static_cast<int64_t>(upgrades->GetBenefitAfterUpgrade(m_type));
    switch (m_type) {
        case UpgradeType::HEIGHT:
            // A gain of exactly 1 uses its own key for the singular wording.
            return Zandor::GetLocalisedText(next - now == 1 ? "UpgradeButtons.HeightGainOne" : "UpgradeButtons.HeightGain",
                                            {std::to_string(next - now)});
        case UpgradeType::POWER:
            return Zandor::GetLocalisedText("UpgradeButtons.PowerGain", {std::to_string(next - now)});
        case UpgradeType::OFFLINE:
            // Unlike the other kinds, this shows the next total, not the difference.
            return Zandor::GetLocalisedText("UpgradeButtons.OfflineGain", {MoneyHelper::Format(next)});
    }
    return "";
}

void UpgradeButton::SetCostText() {
    if (auto* cost = m_cost.Get()) cost->SetText(MoneyHelper::Format(UpgradeManager::Instance()->GetCost(m_type)));
}

void UpgradeButton::SetLevelText() { SetLevelTextArgument(std::to_string(UpgradeManager::Instance()->GetLevel(m_type) + 1)); }

void UpgradeButton::SetLevelTextArgument(const std::string& argument) {
    if (auto* level = m_level.Get()) level->SetText(Zandor::GetLocalisedText(m_levelStringFormatLocalKey, {argument}));
}

void UpgradeButton::SetMaxLevelVisual() {
    const std::string max = Zandor::GetLocalisedText("UpgradeButtons.Max");
    if (auto* cost = m_cost.Get()) cost->SetText(max);
    if (auto* level = m_level.Get()) level->SetText(max);
    if (auto* gain = m_gain.Get()) gain->SetText("");
    PlayLook(LOOK_GREYED_OUT);
    // Drops a pending video offer, so a press takes the money path, which refuses a capped
    // upgrade.
    m_currentState = State::NORMAL;
}

void UpgradeButton::RefreshAffordableLook() {
    UpgradeManager* upgrades = UpgradeManager::Instance();
    // A video offer keeps its own look even though the upgrade is unaffordable.
    if (upgrades->IsAtLevelCap(m_type) || m_currentState == State::VIDEO) return;
    PlayLook(upgrades->CanAfford(m_type) ? LOOK_NORMAL : LOOK_GREYED_OUT);
}

void UpgradeButton::SwitchToVideoOffer() {
    if (UpgradeManager::Instance()->IsAtLevelCap(m_type)) return;
    PlayLook(LOOK_REWARD_VIDEO);
    m_currentState = State::VIDEO;
}

void UpgradeButton::UpdateAmbientHint() {
    UpgradeManager* upgrades = UpgradeManager::Instance();
    // Both conditions are read afresh, so the hint goes away once level 1 is passed or the money
    // is spent.
    if (auto* hint = m_ambientFTUE.Get()) hint->SetActive(upgrades->CanAfford(m_type) && upgrades->GetLevel(m_type) == 1);
}

void UpgradeButton::PlayLook(const char* look) {
    if (auto* anim = m_anim.Get()) anim->PlayAnimation(look);
}

void UpgradeButton::OnButtonPress() {
    UpgradeManager* upgrades = UpgradeManager::Instance();
    if (m_currentState == State::VIDEO) {
        PlayLook(ANIM_PRESS);
        // The reward needs only the type: capturing it by value grants the upgrade even if the
        // button is gone when the video ends.
        const UpgradeType type = m_type;
        Engine::WeakRef<UpgradeButton> self(this);
        Zandor::ShowRewardAd(
            AdLocations::REWARD_AD_UPGRADE,
            [type] {
                GameSounds::PlayOneShot(GameSounds::Role("Upgrade"), 1.f, GameSounds::CHANNEL_SFX, 1.f);
                UpgradeManager::Instance()->Upgrade(type, true);
            },
            [self] {
                // No video means no offer any more: the button, if it still exists, falls back to
                // greyed out and NORMAL.
                if (UpgradeButton* button = self.Get()) {
                    button->PlayLook(LOOK_GREYED_OUT);
                    button->m_currentState = State::NORMAL;
                }
            });
        return;
    }
    // Affordability is tested again on the press, since greyed out is only a look and does not
    // block the click.
    if (upgrades->CanAfford(m_type) && !upgrades->IsAtLevelCap(m_type)) {
        PlayLook(ANIM_PRESS);
        upgrades->Upgrade(m_type, false);
    }
}

void UpgradeButton::OnUpgraded(UpgradeType type, int level, bool wasFree) {
    (void)level;
    // Runs before Config, which returns early at the level cap without touching the hint.
    UpdateAmbientHint();
    Config(false);
    // Every button refreshes on any upgrade, but only a paid upgrade of its own type can lead to
    // the offer below; a free one never chains into another.
    if (type != m_type || wasFree) return;
    UpgradeManager* upgrades = UpgradeManager::Instance();
    if (upgrades->IsAtLevelCap(m_type)) {
        SetMaxLevelVisual();
        return;
    }
    auto settings = upgrades->GetUpgradeSettingsForType(m_type);
    // Must follow Config(false), which would put the state back to NORMAL.
    if (!upgrades->CanAfford(m_type) && settings && settings->freeUpgradeAfterUpgrading) SwitchToVideoOffer();
}

// The benefit can be fractional, so it is printed as a float: 4.5 stays "4.5" and 4 has no
// decimals.
void HeightUpgradeButton::SetLevelText() { SetLevelTextArgument(FloatText(UpgradeManager::Instance()->GetHeightBenifit())); }

void PowerUpgradeButton::SetLevelText() {
    // Shows the level itself, where the base kind adds 1: level 1 reads 1 here and 2 there.
    SetLevelTextArgument(std::to_string(UpgradeManager::Instance()->GetLevel(UpgradeType::POWER)));
}

void OfflineUpgradeButton::SetLevelText() {
    // What a minute away pays (the benefit truncated), not the benefit rounded: "$1/min" at 1.5.
    SetLevelTextArgument(MoneyHelper::Format(UpgradeManager::Instance()->GetOfflineEarningsPerMinute()));
}
