#pragma once
// InterstitialFlow: the game's one way to offer an interstitial between two steps of the loop (after a
// drop's money is shown, when the reward popup closes without a video). The continuation always runs
// exactly once: at once when no advert can be shown (or the ads service is absent from this build), or
// when the advert is over.
//
//   InterstitialFlow::Run("collect", [popup] { if (auto* p = popup.Get()) p->ClosePopUp(); });
//
// Main thread.
#include <functional>
#include <string>

/// Runs interstitial opportunities (static; counts them for the autoplay summary).
class InterstitialFlow {
public:
    /// Offers an interstitial at `location`; `finished` runs once when the opportunity is over.
    static void Run(const std::string& location, std::function<void()> finished);
    /// Opportunities handed to the ads service since the process started (0 without it).
    static int OpportunitiesOffered() { return s_offered; }
    /// Opportunities whose continuation came later than the request: an advert was on screen.
    static int Shown() { return s_shown; }
    /// Back to 0 (tests).
    static void ResetForTests() { s_offered = s_shown = 0; }

private:
    static inline int s_offered = 0;
    static inline int s_shown = 0;
};
