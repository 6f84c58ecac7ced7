/*
 * Keeps three resource paths and finds the template behind one when a getter asks: Find answers
 * null for an empty or unregistered path, so a view can simply be absent.
 */
#include "cross_promotion/CrossPromotionInterface.h"

#include "engine/Resources.h"

namespace ZDCrossPromotion::CrossPromotion {

void CrossPromotionInterface::SetTemplatePaths(std::string ambient, std::string interstitial, std::string banner) {
    m_ambientPath = std::move(ambient);
    m_interstitialPath = std::move(interstitial);
    m_bannerPath = std::move(banner);
}

const Engine::Template* CrossPromotionInterface::Find(const std::string& path) {
    if (path.empty() || !Engine::Resources::Exists(path)) return nullptr;
    return Engine::Resources::Load(path);
}

}  // namespace ZDCrossPromotion::CrossPromotion
