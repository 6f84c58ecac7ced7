/*
 * Ends an interstitial opportunity through ShowInterstitialAdFinished, which the advert, the
 * blocking popup and the case without an ads service all reach. TryShowAd stores the continuation
 * and starts the popup timer; the first ending to arrive takes the continuation.
 */
#include "ui/InterstitialManager.h"

#include "core/Zandor.h"
#include "ui/PopupClearInterstitial.h"

void InterstitialManager::TryShowAd(const std::string& location, std::function<void()> callBack) {
    m_closed = std::move(callBack);
    if (m_popupRoutine) StopRoutine(m_popupRoutine);
    // The timer and continuation must be in place before the ad request, which can answer at once.
    m_popupRoutine = StartRoutine(ShowInterstitialAdPopUp());
    Engine::WeakRef<InterstitialManager> self(this);
    auto* ads = ZDCore::Umbrella::Instance().Ads();
    const bool hasAds = ads != nullptr && ads->GetAdsManager() != nullptr;
    Zandor::ShowInterstitialAd(location, [self] {
        if (InterstitialManager* manager = self.Get()) manager->ShowInterstitialAdFinished();
    });
    // Without the ads service nobody answers: the loop must not stall on a missing advert.
    if (!hasAds) ShowInterstitialAdFinished();
}

Engine::Routine InterstitialManager::ShowInterstitialAdPopUp() {
    co_await Engine::WaitForSecondsRealtime{AD_POP_UP_WAIT_TIME};
    m_popupRoutine = {};
    Engine::WeakRef<InterstitialManager> self(this);
    m_initPopup = ZDCore::PopUpBase::ShowPopup<PopupClearInterstitial>(PopupClearInterstitial::PATH, [self] {
        if (InterstitialManager* manager = self.Get()) manager->ShowInterstitialAdFinished();
    });
}

void InterstitialManager::ShowInterstitialAdFinished() {
    if (m_popupRoutine) {
        StopRoutine(m_popupRoutine);
        m_popupRoutine = {};
    }
    if (PopupClearInterstitial* popup = m_initPopup.Get(); popup != nullptr && !popup->IsPendingDestroy()) {
        // Reset before closing, so a nested call from the popup's callback finds no popup to close
        // again.
        m_initPopup.Reset();
        PopupClearInterstitial::ClosePopUp();
    }
    m_initPopup.Reset();
    if (auto closed = std::move(m_closed)) {
        // Cleared before the call: the continuation may offer another interstitial, and clearing
        // afterwards would erase its callback.
        m_closed = nullptr;
        closed();
    }
}
