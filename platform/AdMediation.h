#pragma once
// AdMediation: our stand-in for the ad-mediation SDK. It simulates an ad network the player can see:
//
//  - loads fill after a latency and with a fill rate, both drawn from its own seeded random source (the
//    game's Engine::Random is left alone, so adverts never change a drop); the fill is drawn when the load
//    answers, so a script set while a load is in flight applies to it;
//  - shows are overlays of engine UI drawn by the game's renderer (and built the same way on the null
//    renderer): an interstitial card with a countdown and a close button that works once the countdown
//    ends; a rewarded video with a progress bar that pays when it reaches the end and a close button
//    ("Skip" before the end, "Close" after); a banner strip at the requested edge;
//  - every callback is queued and delivered by the dispatch component (AdMediationEvents) in its Update on
//    the main thread, never inside the request that caused it;
//  - what the network does is scripted (AdNetworkScript: fill rates, latencies, error codes, reward before
//    close / after close / never, capped placements, shows that never report their end); `bonkaroo --ads
//    FILE` reads one from JSON (game/AdNetworkScriptFile.h); without it the default script applies (most
//    loads fill within a second).
//
// Every load the network starts is recorded with the consent flag it held at that moment (LoadRequests;
// with logging on also a line "load <unit> at <s> s, consent yes|no|not given"), so tests can check that
// consent came before the first load.
//
// Rewarded videos load on their own once the SDK is initialised and after each show (availability-changed
// callbacks); interstitials and banners load on request. While the device is offline
// (Engine::Application::InternetReachable) no load fills: interstitial and banner loads fail with 520. A show with nothing loaded reports show-failed.
// Timers run on unscaled time (the action replay slows game time) and stand still while the app is paused.
//
// Main thread only. Ownership: the agent is a process-wide object; its overlays are scene objects it
// creates (kept across scene loads) and destroys; the dispatch component is owned by the object it was
// attached to.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class Button;
class GameObject;
class Image;
class Text;
}

namespace Platform {

/// A main-thread multicast callback of the SDK, subscribed per owner.
template <class... Args>
class AdCallback {
public:
    /// Adds `handler` for `owner`.
    void Subscribe(const void* owner, std::function<void(Args...)> handler) {
        if (handler) m_handlers.emplace_back(owner, std::move(handler));
    }
    /// Removes every handler of `owner`.
    void Unsubscribe(const void* owner) {
        std::erase_if(m_handlers, [owner](const auto& entry) { return entry.first == owner; });
    }
    /// Number of handlers.
    std::size_t Count() const { return m_handlers.size(); }
    /// Calls every handler (over a copy, so a handler may unsubscribe).
    void Raise(Args... args) const {
        const auto snapshot = m_handlers;
        for (const auto& entry : snapshot) entry.second(args...);
    }
    /// Removes every handler.
    void Clear() { m_handlers.clear(); }

private:
    std::vector<std::pair<const void*, std::function<void(Args...)>>> m_handlers;
};

/// What the scripted network does for one ad kind.
struct AdKindScript {
    float fillRate = 0.9f;            ///< chance in [0, 1] that a load fills
    int latencyMinMs = 200;           ///< a load answers after a latency drawn from [min, max] ms
    int latencyMaxMs = 900;
    int loadErrorCode = 509;          ///< code of an unfilled load
    std::string loadErrorText = "No fill";
    float showFailRate = 0.f;         ///< chance that a show fails although an ad is loaded
    int showErrorCode = 510;          ///< code of a failed show (520 is "no internet")
    std::string showErrorText = "Show failed";
    int durationMs = 3000;            ///< interstitial countdown / video length
    bool neverEnds = false;           ///< the show never reports its close (the overlay still closes)
};

/// When a rewarded video reports its reward.
enum class RewardTiming { BeforeClose, AfterClose, Never };

/// The network's script.
struct AdNetworkScript {
    uint32_t seed = 0;                 ///< seed of the fill and latency draws (0: the game's --seed, else 1)
    AdKindScript interstitial;
    AdKindScript rewarded{0.9f, 200, 900, 509, "No fill", 0.f, 510, "Show failed", 5000, false};
    AdKindScript banner{0.95f, 200, 900, 606, "No fill", 0.f, 510, "Show failed", 0, false};
    RewardTiming rewardTiming = RewardTiming::BeforeClose;
    int rewardDelayMs = 1000;          ///< AfterClose: the reward arrives this long after the close
    int rewardAmount = 1;              ///< reported with the placement
    std::string rewardName = "Reward";
    std::vector<std::string> cappedPlacements;  ///< placements the network reports capped

};

/// A placement's reward as the SDK reports it.
struct AdMediationPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

/// An SDK error.
struct AdMediationError {
    int code = 0;
    std::string description;
};

/// The SDK's ad units, started by Init.
enum class AdUnit { INTERSTITIAL, REWARDED_VIDEO, BANNER };
/// The SDK's banner edges (same numbers as the kit's banner positions).
enum class AdBannerPosition : int { TOP = 1, BOTTOM = 2 };
/// The SDK's banner sizes.
enum class AdBannerSize { BANNER, LARGE };

/// One load the network started.
struct AdLoadRequest {
    AdUnit unit = AdUnit::INTERSTITIAL;
    std::optional<bool> consent;  ///< the consent flag set before it; none when consent was never set
    double atSeconds = 0.0;       ///< the engine's unscaled time when it was asked for
};

/// What the network has shown since the process started (stand-in statistics, for tests and the bot).
struct AdMediationStats {
    int interstitialsShown = 0;   ///< interstitial overlays opened
    int rewardedShown = 0;        ///< rewarded overlays opened
    int rewardsGranted = 0;       ///< rewarded callbacks delivered
    int bannersShown = 0;         ///< banner strips put on screen
    int showFailures = 0;         ///< show-failed callbacks
};

/// The SDK's single agent object. Main thread only.
class AdMediation {
public:
    /// The agent.
    static AdMediation& Agent();

    // ---- configuration (before Init) ----
    /// Replaces the script; the random source restarts from the script's seed.
    void SetScript(AdNetworkScript script);
    /// The script in use.
    const AdNetworkScript& Script() const { return m_script; }

    // ---- the SDK's requests ----
    /// Sets the user id reported to the network.
    void SetUserId(std::string userId) { m_userId = std::move(userId); }
    /// The user id.
    const std::string& UserId() const { return m_userId; }
    /// Initialises with the app key and the units to start; a rewarded-video unit starts loading.
    void Init(const std::string& appKey, const std::vector<AdUnit>& units);
    /// True after Init.
    bool IsInitialised() const { return m_initialised; }
    /// The units Init started, in order.
    const std::vector<AdUnit>& Units() const { return m_units; }
    /// Adds the callback-dispatch component to `object` (callbacks are delivered from its Update).
    void AttachDispatcher(Engine::GameObject& object);

    /// Requests an interstitial load (ignored while one loads or is ready).
    void LoadInterstitial();
    /// True when an interstitial is loaded.
    bool IsInterstitialReady() const { return m_interstitialState == LoadState::READY; }
    /// Shows the loaded interstitial for `placement`; show-failed when none is loaded.
    void ShowInterstitial(const std::string& placement);
    /// True when the script caps `placement`.
    bool IsInterstitialPlacementCapped(const std::string& placement) const;
    /// True when a rewarded video is loaded.
    bool IsRewardedVideoAvailable() const { return m_rewardedState == LoadState::READY; }
    /// True when the script caps `placement`.
    bool IsRewardedVideoPlacementCapped(const std::string& placement) const;
    /// Shows the loaded rewarded video for `placement`; show-failed when none is loaded.
    void ShowRewardedVideo(const std::string& placement);
    /// Requests a banner of `size` at `position` (replaces a banner on screen).
    void LoadBanner(AdBannerSize size, AdBannerPosition position);
    /// Removes the banner (and forgets a banner load in flight).
    void DestroyBanner();
    /// The consent flag passed on to the network (also before Init: it then applies from the first load).
    void SetConsent(bool consented);
    /// How many times consent was set (tests check when it arrived).
    int ConsentSetCount() const { return m_consentSets; }
    /// The last consent flag (nullopt-like: false before any).
    bool Consent() const { return m_consent; }
    /// The loads started so far, oldest first (the first MAX_LOAD_RECORDS of them).
    const std::vector<AdLoadRequest>& LoadRequests() const { return m_loads; }
    /// How many loads were started (also those past the record's size).
    int LoadRequestCount() const { return m_loadCount; }
    /// Loads kept in LoadRequests.
    static constexpr std::size_t MAX_LOAD_RECORDS = 1000;
    /// Pause state: timers stand still while paused.
    void OnApplicationPause(bool paused) { m_paused = paused; }

    // ---- callbacks (delivered on the main thread by the dispatcher) ----
    AdCallback<> onInterstitialAdReady;
    AdCallback<AdMediationError> onInterstitialAdLoadFailed;
    AdCallback<> onInterstitialAdShowSucceeded;
    AdCallback<AdMediationError> onInterstitialAdShowFailed;
    AdCallback<> onInterstitialAdClicked;
    AdCallback<> onInterstitialAdOpened;
    AdCallback<> onInterstitialAdClosed;
    AdCallback<> onBannerAdLoaded;
    AdCallback<AdMediationError> onBannerAdLoadFailed;
    AdCallback<> onBannerAdClicked;
    AdCallback<> onBannerAdScreenPresented;
    AdCallback<> onBannerAdScreenDismissed;
    AdCallback<> onBannerAdLeftApplication;
    AdCallback<> onRewardedVideoAdOpened;
    AdCallback<> onRewardedVideoAdClosed;
    AdCallback<> onRewardedVideoAdStarted;
    AdCallback<> onRewardedVideoAdEnded;
    AdCallback<AdMediationPlacement> onRewardedVideoAdRewarded;
    AdCallback<AdMediationError> onRewardedVideoAdShowFailed;
    AdCallback<bool> onRewardedVideoAvailabilityChanged;
    AdCallback<AdMediationPlacement> onRewardedVideoAdClicked;

    // ---- what is on screen ----
    /// The open interstitial or rewarded overlay's root, or nullptr.
    Engine::GameObject* ShowingOverlay() const { return m_overlay.Get(); }
    /// The banner strip, or nullptr.
    Engine::GameObject* BannerStrip() const { return m_banner.Get(); }
    /// Position of the last banner load.
    AdBannerPosition BannerPositionRequested() const { return m_bannerPosition; }
    /// What was shown so far.
    const AdMediationStats& Stats() const { return m_stats; }

    /// Advances the network by `seconds` of unscaled time and delivers what is due (the dispatcher calls
    /// it every frame; tests may call it directly).
    void Tick(float seconds);
    /// The close button of the overlay was pressed (the overlay's button calls it).
    void CloseOverlay();

    /// Back to a fresh, uninitialised agent with the default script and no subscribers (tests).
    void ResetForTests();

    /// Names of the overlay objects (tests and the bot look for them).
    static constexpr const char* INTERSTITIAL_OVERLAY = "AdInterstitial";
    static constexpr const char* REWARDED_OVERLAY = "AdRewardedVideo";
    static constexpr const char* BANNER_STRIP = "AdBanner";
    static constexpr const char* CLOSE_BUTTON = "CloseButton";
    static constexpr const char* PROGRESS_BAR = "ProgressBar";
    static constexpr const char* COUNTDOWN = "Countdown";
    /// Sorting order of the overlays' canvases (above every game screen and popup).
    static constexpr int OVERLAY_SORTING_ORDER = 30000;

private:
    enum class LoadState { NONE, LOADING, READY };
    enum class ShowKind { NONE, INTERSTITIAL, REWARDED };
    struct Pending {
        double due;
        uint64_t generation;  // banner loads: dropped when a destroy came in between
        std::function<void()> run;
    };

    AdMediation() = default;
    double Draw01();
    double Latency(const AdKindScript& kind);
    void After(double seconds, std::function<void()> run, uint64_t generation = 0);
    void LoadRewarded();
    void OpenOverlay(ShowKind kind, const std::string& placement);
    void UpdateOverlay();
    void PutBanner();
    bool Capped(const std::string& placement) const;
    void RecordLoad(AdUnit unit);

    AdNetworkScript m_script;
    uint32_t m_random = 1;
    std::string m_userId;
    std::vector<AdUnit> m_units;
    bool m_initialised = false;
    bool m_paused = false;
    bool m_consent = false;
    int m_consentSets = 0;
    std::vector<AdLoadRequest> m_loads;
    int m_loadCount = 0;
    double m_now = 0.0;
    std::vector<Pending> m_pending;
    LoadState m_interstitialState = LoadState::NONE;
    LoadState m_rewardedState = LoadState::NONE;
    uint64_t m_bannerGeneration = 1;
    AdBannerPosition m_bannerPosition = AdBannerPosition::BOTTOM;
    ShowKind m_showKind = ShowKind::NONE;
    std::string m_showPlacement;
    double m_showStarted = 0.0;
    bool m_showEnded = false;  // countdown over / video watched to the end
    Engine::WeakRef<Engine::GameObject> m_overlay;
    Engine::WeakRef<Engine::Button> m_overlayClose;      // parts of the overlay it updates every frame
    Engine::WeakRef<Engine::Text> m_overlayCloseLabel;
    Engine::WeakRef<Engine::Text> m_overlayCountdown;
    Engine::WeakRef<Engine::Image> m_overlayBar;
    Engine::WeakRef<Engine::GameObject> m_banner;
    AdMediationStats m_stats;
};

/// The SDK's callback-dispatch component: advances the agent by the frame's unscaled time.
/// Ownership: owned by its object.
class AdMediationEvents final : public Engine::Component {
public:
    /// Ticks the agent.
    void Update() override;
};

}  // namespace Platform
