/*
 * Runs the offline-earnings popup from opening to close: Configure hands the amount to the
 * earnings buttons and the text, and the buttons' callback ends in OnClose. The shared showing
 * mark is raised together with m_configured, so OnDestroy can tell whether this instance still
 * holds it.
 */
#include "ui/PopUpOfflineEarnings.h"

#include "engine/ui/Text.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/MoneyHelper.h"
#include "ui/EarningsButtons.h"

void PopUpOfflineEarnings::SetWidgets(OfflineEarningsEarningsButtons* earningsButtons, Engine::Text* amountText) {
    m_earningsButtons = earningsButtons;
    m_amountText = amountText;
}

void PopUpOfflineEarnings::Configure(int64_t amount) {
    GameplayEvents::SendOfflineEarningsOpened();
    s_isShowing = true;
    m_configured = true;
    if (auto* buttons = m_earningsButtons.Get()) {
        // The buttons may keep this callback longer than the popup lives, hence the weak
        // reference.
        Engine::WeakRef<PopUpOfflineEarnings> self(this);
        buttons->Config(amount, [self](bool adSeen) {
            if (auto* popup = self.Get()) popup->OnClose(adSeen);
        });
    }
    if (auto* text = m_amountText.Get()) text->SetText(MoneyHelper::Format(amount));
}

void PopUpOfflineEarnings::OnClose(bool adSeen) {
    (void)adSeen;
    // Both flags drop before the event goes out, so its subscribers already read IsShowing as
    // false.
    s_isShowing = false;
    m_configured = false;
    GameplayEvents::SendOfflineEarningsClosed();
    Close();
}

void PopUpOfflineEarnings::OnDestroy() {
    // A popup torn down with the world never closed: the mark must not outlive it.
    if (m_configured) s_isShowing = false;
    PopUpBase::OnDestroy();
}

void PopUpOfflineEarnings::OnBackButtonPress() {
    if (auto* buttons = m_earningsButtons.Get()) buttons->OnBackPressed();
}
