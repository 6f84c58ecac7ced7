/*
 * Runs a repeating promotion inside a screen. Init stores the settings, Start and later enables
 * lead to Activate, and Activate decides afresh whether to play. The player is looked up on the
 * same object and held weakly, so each use checks it for null.
 */
#include "cross_promotion/CrossPromotionAmbient.h"

#include "core/Umbrella.h"
#include "cross_promotion/CrossPromotionLocation.h"
#include "engine/Application.h"
#include "engine/GameObject.h"

namespace ZDCrossPromotion::UI {

void CrossPromotionAmbient::Init(ZDCrossPromotion::CrossPromotion::CrossPromotionLocation* location,
                                 std::string analyticsLocation, std::vector<VisualDependency> dependencies) {
    m_crossPromoLocation = location;
    m_analyticsLocation = std::move(analyticsLocation);
    m_visualDependencies = std::move(dependencies);
    Engine::Application::SetRunInBackground(true);
}

void CrossPromotionAmbient::Start() {
    m_started = true;
    Activate();
}

// An enable that comes before Start is ignored; otherwise the first showing would run Activate
// twice, possibly before Init had set the location.
void CrossPromotionAmbient::OnEnable() {
    if (m_started) Activate();
}

void CrossPromotionAmbient::Activate() {
    if (!m_crossPromotion.Get()) m_crossPromotion = gameObject().GetComponent<CrossPromotion>();
    CrossPromotion* player = m_crossPromotion.Get();
    if (player == nullptr) return;
    // Hiding comes before the checks, so a refusal leaves the view hidden instead of showing an
    // earlier ad.
    player->Hide();
    auto* location = m_crossPromoLocation;
    if (!Engine::Application::InternetReachable() || location == nullptr || !location->CanShow() ||
        !location->CanShow_BootsBetween() || !location->CanShow_TimeBefore())
        return;
    // The player is initialised once, on the first activation that passes the checks; later ones
    // go straight to PlayAd.
    if (!m_playerInitialised) {
        m_playerInitialised = true;
        player->Initialize(location, m_visualDependencies);
    }
    player->PlayAd({}, {}, true);
}

void CrossPromotionAmbient::PressedButton() {
    CrossPromotion* player = m_crossPromotion.Get();
    if (player == nullptr) return;
    player->PressedAdd();
    if (auto* analytics = ZDCore::Umbrella::Instance().Analytics())
        analytics->SendEvent("ambient_video_clicked",
                             {{"name", player->GetCurrentAdAnalyticName()}, {"location", m_analyticsLocation}});
}

}  // namespace ZDCrossPromotion::UI
