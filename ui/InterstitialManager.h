#pragma once
// InterstitialManager: the game's one way to offer an interstitial between two steps of the loop. The
// continuation runs exactly once when the opportunity is over: at once (inside TryShowAd) when no advert
// shows, else when the advert ends. While an advert is up for more than AD_POP_UP_WAIT_TIME seconds the
// blocking PopupClearInterstitial covers the game; the end of the advert closes it, and closing it by any
// other means also runs the continuation (once).
//
//   InterstitialManager::Instance()->TryShowAd(AdLocations::COLLECT, [popup] { ... });
//
// One opportunity at a time: call TryShowAd again only after the previous continuation ran.
// Main thread.
#include <functional>
#include <string>

#include "core/MonoSingleton.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class PopupClearInterstitial;

/// Interstitial opportunities. Ownership: owned by its object; refers to the popup weakly; owns the
/// continuation.
class InterstitialManager final : public ZDCore::MonoSingleton<InterstitialManager> {
public:
    /// Seconds before the blocking popup appears.
    static constexpr float AD_POP_UP_WAIT_TIME = 0.5f;

    /// Offers an interstitial at `location`; `callBack` runs once when the opportunity is over.
    void TryShowAd(const std::string& location, std::function<void()> callBack);
    /// The continuation given to the ads call and to the popup.
    void ShowInterstitialAdFinished();
    /// Nothing.
    void Init() override {}
    /// Survives scene loads.
    bool PerisistBetweenScenes() const override { return true; }

private:
    Engine::Routine ShowInterstitialAdPopUp();

    std::function<void()> m_closed;
    Engine::RoutineHandle m_popupRoutine;
    Engine::WeakRef<PopupClearInterstitial> m_initPopup;
};
