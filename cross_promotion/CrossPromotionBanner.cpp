/*
 * Plays one promotion and turns its end into a single report to whoever asked for the banner. Init
 * stores the two callbacks and prepares the player, Start begins the play, and both outcomes meet
 * in Finish, which calls one callback and destroys the object.
 */
#include "cross_promotion/CrossPromotionBanner.h"

#include "core/Debugger.h"
#include "core/Umbrella.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace ZDCrossPromotion::UI {

void CrossPromotionBanner::Init(ZDCrossPromotion::CrossPromotion::CrossPromotionLocation* location,
                                std::function<void()> callback, std::function<void()> failCallback) {
    m_playedCallback = std::move(callback);
    m_failCallback = std::move(failCallback);
    Engine::Application::SetRunInBackground(true);
    m_crossPromotion = gameObject().GetComponent<CrossPromotion>();
    if (CrossPromotion* player = m_crossPromotion.Get()) player->Initialize(location, {});
}

void CrossPromotionBanner::Start() {
    CrossPromotion* player = m_crossPromotion.Get();
    // With no player on the object nothing could ever report back, so the failure is reported at
    // once.
    if (player == nullptr) {
        FailCallback();
        return;
    }
    player->PlayAd([this] { PlayedCallback(); }, [this] { FailCallback(); }, false);
}

void CrossPromotionBanner::PlayedCallback() { Finish(std::exchange(m_playedCallback, {})); }

void CrossPromotionBanner::FailCallback() { Finish(std::exchange(m_failCallback, {})); }

// Example: on a played report the exchange empties m_playedCallback and this method clears
// m_failCallback, so a later failure arrives with an empty function and stops at the first check.
void CrossPromotionBanner::Finish(std::function<void()> callback) {
    if (!callback) return;  // the other outcome was reported already
    // Both members are emptied before the call, so a report made from inside the callback finds
    // nothing left to run.
    m_playedCallback = {};
    m_failCallback = {};
    // An exception is swallowed here so that the object is still destroyed below.
    try {
        callback();
    } catch (...) {
        ZDCore::Debugger::Error("a promotion banner callback threw; ignored", ZDCore::Subsystem::CrossPromotion);
    }
    Engine::Destroy(&gameObject());
}

void CrossPromotionBanner::PressedButton() {
    CrossPromotion* player = m_crossPromotion.Get();
    if (player == nullptr) return;
    player->PressedAdd();
    if (auto* analytics = ZDCore::Umbrella::Instance().Analytics())
        analytics->SendEvent("zandor_banner_clicked", "name", player->GetCurrentAdAnalyticName());
}

}  // namespace ZDCrossPromotion::UI
