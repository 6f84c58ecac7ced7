#pragma once
// The location names the cross-promotion service knows: each promotion of the backend's list belongs to a
// named location, and each view of the game plays one of them.
#include <string_view>

namespace ZDCrossPromotion::CrossPromotion {

/// Location names. Static constants only.
struct CrossPromotionTypes {
    static constexpr std::string_view AMBIENT = "Ambient";             ///< a video embedded in a screen
    static constexpr std::string_view INTERSTITIAL = "Interstitial";   ///< a popup in place of a network interstitial
    static constexpr std::string_view BANNER = "Banner";               ///< in place of the network banner
    static constexpr std::string_view BOOT_INTERS = "Boot";            ///< a popup at launch
    static constexpr std::string_view FEATURED = "Feature";            ///< no use in this game
    static constexpr std::string_view SETTINGS = "Settings Popup";     ///< no use in this game
};

}  // namespace ZDCrossPromotion::CrossPromotion
