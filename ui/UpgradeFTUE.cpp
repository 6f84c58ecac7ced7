/*
 * Decides from events and a stored counter whether the tutorial object is active. Awake connects
 * the events, and both Start and the popup's closing go through TryShow, which ends in Show or
 * Hide. Those two keep the static s_showing in step with the object.
 */
#include "ui/UpgradeFTUE.h"

#include "core/Zandor.h"
#include "engine/GameObject.h"
#include "game_settings/GameSettings.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/UpgradeManager.h"
#include "ui/PopUpOfflineEarnings.h"

void UpgradeFTUE::Awake() {
    UpgradeManager::Upgraded.Subscribe(this, [this](UpgradeType, int, bool) {
        Hide();
        Zandor::SetInt(GAMES_WITHOUT_UPGRADING_KEY, 0);
    });
    GameplayEvents::FinisherTutorialActive.Subscribe(this, [this] {
        // Nothing here resets this flag, so a later TryShow, as when the popup closes, still
        // hides.
        m_finisherTutorialActive = true;
        Hide();
    });
    GameplayEvents::OfflineEarningsOpened.Subscribe(this, [this] { Hide(); });
    GameplayEvents::OfflineEarningsClosed.Subscribe(this, [this] { TryShow(); });
}

void UpgradeFTUE::OnDestroy() {
    UpgradeManager::Upgraded.Unsubscribe(this);
    GameplayEvents::FinisherTutorialActive.Unsubscribe(this);
    GameplayEvents::OfflineEarningsOpened.Unsubscribe(this);
    GameplayEvents::OfflineEarningsClosed.Unsubscribe(this);
    // The flag is static and outlives this component, so it would otherwise stay true.
    s_showing = false;
}

void UpgradeFTUE::Start() { TryShow(); }

void UpgradeFTUE::TryShow() {
    auto settings = Zandor::GetGameSettings();
    auto ftue = settings ? settings->upgradeFTUESettings : nullptr;
    if (!ftue || !ftue->enabled || m_finisherTutorialActive || PopUpOfflineEarnings::IsShowing()) {
        Hide();
        return;
    }
    // With a threshold of 3, a count of 2 hides and 3 shows; an unset counter reads as 0.
    if (Zandor::GetInt(GAMES_WITHOUT_UPGRADING_KEY, 0) >= ftue->forcedUpgradeIfNotUpgradedInXDrops) {
        Show();
    } else {
        Hide();
    }
}

void UpgradeFTUE::Show() {
    // Set before the event goes out, so handlers that call IsShowing already get true.
    s_showing = true;
    if (auto* ftue = m_ftue.Get()) ftue->SetActive(true);
    GameplayEvents::SendForceUpgradeFTUEShowing();
}

void UpgradeFTUE::Hide() {
    s_showing = false;
    if (auto* ftue = m_ftue.Get()) ftue->SetActive(false);
}
