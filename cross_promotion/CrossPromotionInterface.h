#pragma once
// CrossPromotionInterface: the scene's cross-promotion configuration — the three view templates (ambient,
// interstitial popup, banner), found by their resource paths when the display asks. The location names are
// the defaults ("Interstitial", "Boot", "Banner"): this game answers none for all three.
#include <optional>
#include <string>

#include "cross_promotion/CrossPromotionDisplay.h"
#include "engine/Component.h"

namespace ZDCrossPromotion::CrossPromotion {

/// The cross-promotion configuration component. Ownership: owned by its GameObject.
class CrossPromotionInterface : public Engine::Component, public CrossPromotionDisplay::IDelegate {
public:
    /// Uses the templates registered at these paths (an empty path: no such view).
    void SetTemplatePaths(std::string ambient, std::string interstitial, std::string banner);

    std::optional<std::string> GetCrossPromotionInterstitialLocation() const override { return std::nullopt; }
    std::optional<std::string> GetCrossPromotionBootInterstitialLocation() const override { return std::nullopt; }
    std::optional<std::string> GetCrossPromotionBannerLocation() const override { return std::nullopt; }
    const Engine::Template* GetAmbientTemplate() const override { return Find(m_ambientPath); }
    const Engine::Template* GetInterstitialTemplate() const override { return Find(m_interstitialPath); }
    const Engine::Template* GetBannerTemplate() const override { return Find(m_bannerPath); }

private:
    static const Engine::Template* Find(const std::string& path);

    std::string m_ambientPath;
    std::string m_interstitialPath;
    std::string m_bannerPath;
};

}  // namespace ZDCrossPromotion::CrossPromotion
