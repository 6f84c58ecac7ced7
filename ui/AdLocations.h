#pragma once
// AdLocations: the name of every advert opportunity in the game. They reach the ads manager, key the
// per-location interstitial settings ("interstitialLocationSettings"), go to analytics and to the ad network
// as placement names. An interstitial location shows adverts only when the remote settings list it with
// canShow true.

/// The game's advert locations (process-wide constants).
struct AdLocations {
    /// Rewarded: the double button of the offline-earnings popup.
    static constexpr const char* OFFLINE_EARNINGS_DOUBLE = "double_while_away";
    /// Rewarded: the triple button of the offline-earnings popup.
    static constexpr const char* OFFLINE_EARNINGS_TRIPLE = "triple_while_away";
    /// Rewarded: the double button of the object-destroyed popup.
    static constexpr const char* OBJECT_DESTROYED_DOUBLE = "double_game_over";
    /// Rewarded: the triple button of the object-destroyed popup.
    static constexpr const char* OBJECT_DESTROYED_TRIPLE = "triple_game_over";
    /// Rewarded: an upgrade button offering a free upgrade.
    static constexpr const char* REWARD_AD_UPGRADE = "reward_upgrade";
    /// Rewarded: the finisher button outside its tutorial.
    static constexpr const char* REWARD_FINISHER = "reward_finisher";
    /// Interstitial: the game screen, after a drop's money was shown.
    static constexpr const char* INTERSTITIAL_GAMEOVER = "interstitial_gameover";
    /// Interstitial: the object-destroyed popup closing without a rewarded video.
    static constexpr const char* COLLECT = "collect";
};
