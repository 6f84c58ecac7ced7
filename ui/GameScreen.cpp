/*
 * Turns the hit of a drop into a payout. Awake subscribes to the hit and replay events, which
 * switch the bar and banner and lead into MoneyRoutine by one of two paths: straight from a hit
 * that leaves the object standing, or from the end of the replay. Both paths share m_moneyStarted,
 * which is not reset, so a screen starts the routine once. The routine hands the amount to the
 * popup through the interstitial's callback.
 */
#include "ui/GameScreen.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/AnalyticsParam.h"
#include "core/Umbrella.h"
#include "core/Zandor.h"
#include "core/ui/PopUpBase.h"
#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "game_settings/GameSettings.h"
#include "gameplay/GameScreenManager.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/ObjectManager.h"
#include "gameplay/ProjectAnalyticsHandler.h"
#include "gameplay/SimpleBank.h"
#include "gameplay/UpgradeManager.h"
#include "ui/AdLocations.h"
#include "ui/InterstitialManager.h"
#include "ui/PopUpObjectDestroyed.h"
#include "core/Saturating.h"

namespace {

void SetActive(const Engine::WeakRef<Engine::GameObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}

}  // namespace

GameScreen::GameScreen() : ZDCore::Screen(static_cast<int>(ScreenID::GAMEPLAY_SCREEN)) {}

void GameScreen::SetWidgets(Engine::GameObject* healthBar, Engine::GameObject* actionReplay) {
    m_healthBar = healthBar;
    m_actionReplay = actionReplay;
}

void GameScreen::Awake() {
    // Neither the bar nor the banner shows on the screen's first drawn frame. The banner goes off now; the
    // bar must come alive to set itself up, so it is see-through until Start switches it off a frame later.
    SetActive(m_actionReplay, false);
    SetSeeThrough(true);
    // The handlers capture this directly, so OnDestroy must unsubscribe before the screen goes
    // away.
    GameplayEvents::SmashableHit.Subscribe(this, [this](bool destroyed, Smashable*) {
        SetActive(m_healthBar, true);
        // A destroying hit leaves m_moneyStarted alone; setting it here would keep the end of the
        // replay from starting the routine.
        if (destroyed) {
            Zandor::RecordNewPlay();
        } else if (!m_moneyStarted) {
            m_moneyStarted = true;
            StartRoutine(MoneyRoutine(false));
        }
    });
    GameplayEvents::ActionReplayStarted.Subscribe(this, [this] {
        SetActive(m_healthBar, false);
        SetActive(m_actionReplay, true);
    });
    GameplayEvents::ActionReplayFinished.Subscribe(this, [this] {
        SetActive(m_actionReplay, false);
        if (!m_moneyStarted) {
            m_moneyStarted = true;
            StartRoutine(MoneyRoutine(true));
        }
    });
}

void GameScreen::OnDestroy() {
    GameplayEvents::SmashableHit.Unsubscribe(this);
    GameplayEvents::ActionReplayStarted.Unsubscribe(this);
    GameplayEvents::ActionReplayFinished.Unsubscribe(this);
}

void GameScreen::Start() {
    SetActive(m_healthBar, false);
    SetActive(m_actionReplay, false);
    // Restores the alpha once the bar is inactive; otherwise the bar activated by a hit would stay
    // invisible.
    SetSeeThrough(false);
}

void GameScreen::SetSeeThrough(bool seeThrough) {
    Engine::GameObject* bar = m_healthBar.Get();
    if (bar == nullptr) return;
    auto* group = bar->GetComponent<Engine::CanvasGroup>();
    if (group == nullptr) group = bar->AddComponent<Engine::CanvasGroup>();
    group->SetAlpha(seeThrough ? 0.f : 1.f);
}

// With a benefit of 100, a chest multiplier of 3 and the finisher used, this gives 100 × 3 × 2 =
// 600. Missing chest settings leave out that factor.
float GameScreen::ComputeEarnings() {
    float earnings = UpgradeManager::Instance()->GetPowerBenefit();
    if (ObjectManager::Instance()->IsChestLevel()) {
        auto settings = Zandor::GetGameSettings();
        if (settings && settings->gameplaySettings && settings->gameplaySettings->chestSettings)
            earnings *= static_cast<float>(settings->gameplaySettings->chestSettings->chestBonusMultiplier);
    }
    if (UpgradeManager::Instance()->DidUseFinisher()) earnings *= 2.f;
    return earnings;
}

Engine::Routine GameScreen::MoneyRoutine(bool destroyed) {
    // Taken before the pause and before OnObjectSmash advances the progression, so the chest check
    // applies to the object just hit.
    const float earnings = ComputeEarnings();
    ProjectAnalyticsHandler::SendGameOverEvent(earnings);
    co_await Engine::WaitForSeconds(destroyed ? DESTROYED_DELAY : HIT_DELAY);
    if (destroyed) ObjectManager::Instance()->OnObjectSmash();
    // Drops the fraction, 150.9 becoming 150; a plain cast of a float outside the int64_t range
    // would be undefined.
    const int64_t amount = ZDCore::Utils::SaturatingCast<int64_t>(earnings);
    // The callback captures only values, so it does not need this screen to be alive when the
    // advert ends.
    InterstitialManager::Instance()->TryShowAd(AdLocations::INTERSTITIAL_GAMEOVER, [amount, destroyed] {
        Zandor::ShowRaaeUs();
        if (auto* popup = ZDCore::PopUpBase::ShowPopup<PopUpObjectDestroyed>(PopUpObjectDestroyed::PATH))
            popup->Configure(amount, destroyed);
    });
}
