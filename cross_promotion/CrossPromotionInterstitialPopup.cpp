/*
 * Runs a promotion popup from setup to teardown. SetWidgets has to come before Init, because Init
 * hands the location to the player and draws the first countdown through those widgets. Start then
 * either closes the popup or plays the ad, Update runs the countdown, and the two press handlers
 * end in Close and an event. Player and widgets are weak references tested at each use, so a
 * destroyed one only skips its step, while the location is a raw pointer that must outlive its use
 * in Start.
 */
#include "cross_promotion/CrossPromotionInterstitialPopup.h"

#include <cmath>

#include "ads/AdEvents.h"
#include "core/Umbrella.h"
#include "cross_promotion/CrossPromotionLocation.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"

namespace ZDCrossPromotion::UI {

void CrossPromotionInterstitialPopup::SetWidgets(CrossPromotion* player, Engine::Text* closeButtonTimerText,
                                                 Engine::GameObject* closeButtonTimer, Engine::GameObject* closeButtonIcon) {
    m_crossPromotion = player;
    m_closeButtonTimerText = closeButtonTimerText;
    m_closeButtonTimerObject = closeButtonTimer;
    m_closeButtonIcon = closeButtonIcon;
}

CrossPromotionInterstitialPopup* CrossPromotionInterstitialPopup::Init(
    ZDCrossPromotion::CrossPromotion::CrossPromotionLocation* location, const std::string& analyticsLocation) {
    m_analyticsLocation = analyticsLocation;
    m_location = location;
    Engine::Application::SetRunInBackground(true);
    if (CrossPromotion* player = m_crossPromotion.Get()) player->Initialize(location, {});
    m_closeButtonTimer = location ? location->GetDelayBeforeClose() : 0.f;
    ShowCountdown();
    // Copied here so that OnDestroy can report the name without touching the location pointer.
    m_locationName = location ? location->Name() : std::string();
    return this;
}

void CrossPromotionInterstitialPopup::ShowCountdown() {
    const bool counting = m_closeButtonTimer > 0.f;
    if (Engine::GameObject* icon = m_closeButtonIcon.Get()) icon->SetActive(!counting);
    if (Engine::GameObject* timer = m_closeButtonTimerObject.Get()) timer->SetActive(counting);
    // Rounding up keeps a 0 off the screen while counting: 2.1 s left reads 3, and 0.2 s left
    // reads 1.
    if (Engine::Text* text = m_closeButtonTimerText.Get(); text && counting)
        text->SetText(std::to_string(static_cast<int>(std::ceil(m_closeButtonTimer))));
}

void CrossPromotionInterstitialPopup::Start() {
    CrossPromotion* player = m_crossPromotion.Get();
    if (m_location == nullptr || !m_location->CanShow() || player == nullptr) {
        Close();
        return;
    }
    // The player may call back after this popup is gone; the weak reference turns that call into
    // nothing.
    Engine::WeakRef<CrossPromotionInterstitialPopup> self(this);
    player->PlayAd({}, [self] {
        if (auto* popup = self.Get()) popup->Close();
    }, false);
    SendEvent("zandor_intersitial_displayed");
}

void CrossPromotionInterstitialPopup::Update() {
    if (m_closeButtonTimer <= 0.f) return;
    // Unscaled time keeps the countdown moving when the game's time scale is 0.
    m_closeButtonTimer -= Engine::Time::unscaledDeltaTime();
    ShowCountdown();
}

void CrossPromotionInterstitialPopup::PressedAdd() {
    // A second tap while the popup is closing neither opens the link again nor sends a second
    // event.
    if (IsClosing()) return;
    if (CrossPromotion* player = m_crossPromotion.Get()) player->PressedAdd();
    Close();
    SendEvent("zandor_intersitial_clicked");
}

void CrossPromotionInterstitialPopup::PressedX() {
    if (IsClosing()) return;
    Close();  // closing plays the negative button sound
    SendEvent("zandor_intersitial_closed");
}

void CrossPromotionInterstitialPopup::SendEvent(const char* eventName) {
    CrossPromotion* player = m_crossPromotion.Get();
    if (auto* analytics = ZDCore::Umbrella::Instance().Analytics())
        analytics->SendEvent(eventName, {{"name", player ? player->GetCurrentAdAnalyticName() : std::string()},
                                         {"location", m_analyticsLocation}});
}

void CrossPromotionInterstitialPopup::OnDestroy() {
    PopUpBase::OnDestroy();
    ZDAds::Ads::AdEvents::SendCrossPromotionAdShownEvent(m_locationName);
    ZDAds::Ads::AdEvents::SendAdShownEvent(m_locationName);
}

}  // namespace ZDCrossPromotion::UI
