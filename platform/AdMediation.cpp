/*
 * Simulates interstitial, rewarded and banner adverts on a private clock, `m_now`, which advances
 * in `Tick`. Requests check and change the load or show state at once, then queue closures through
 * `After`; `Tick` runs those that are due, and the callbacks are raised from there. Interstitial
 * and rewarded loads each go from NONE through LOADING to READY, and they share one overlay slot
 * guarded by `m_showKind`. Banners keep no load state and use a generation number to discard
 * outdated loads. `Init` must come before any load, and `Tick` must keep being called or nothing
 * is delivered.
 */
#include "platform/AdMediation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Platform {

namespace {

// The sizes and offsets in `OpenOverlay` and `PutBanner` are laid out against this reference
// resolution. For example, the 600 wide interstitial card leaves 60 on each side of 720.
constexpr float REFERENCE_WIDTH = 720.f;
constexpr float REFERENCE_HEIGHT = 1280.f;
constexpr float BANNER_HEIGHT = 100.f;
/// A rewarded unit that did not fill tries again after this long (plus a latency).
constexpr double REWARDED_RETRY_SECONDS = 3.0;
/// What a load answers while the device is offline.
constexpr int NO_INTERNET_CODE = 520;
constexpr const char* NO_INTERNET_TEXT = "No internet connection";

// Asked when a load answers, not when it starts, so a connection lost during the latency still
// fails the load.
bool Online() { return Engine::Application::InternetReachable(); }

// The cast relies on the object being created with a RectTransform as its transform. Where the
// anchors span the parent, `size` is added to the parent's size: {-40, 80} between the left and
// right edges means 40 narrower than the parent and 80 high.
Engine::RectTransform* MakeRect(const std::string& name, Engine::Transform& parent, Engine::Vector2 anchorMin,
                                Engine::Vector2 anchorMax, Engine::Vector2 position, Engine::Vector2 size) {
    Engine::GameObject* object = Engine::GameObject::CreateWith<Engine::RectTransform>(name, &parent);
    auto* rect = static_cast<Engine::RectTransform*>(&object->transform());
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return rect;
}

// Leaves the raycast setting at the component's default; callers whose image must let taps through
// switch it off on the result.
Engine::Image* MakeImage(const std::string& name, Engine::Transform& parent, Engine::Vector2 anchorMin,
                         Engine::Vector2 anchorMax, Engine::Vector2 position, Engine::Vector2 size, Engine::Color color) {
    auto* image = MakeRect(name, parent, anchorMin, anchorMax, position, size)->gameObject().AddComponent<Engine::Image>();
    image->SetColor(color);
    return image;
}

// Labels take no raycasts, so the text on the close button does not catch the tap meant for the
// button. White is the starting colour; callers with a light background replace it.
Engine::Text* MakeText(const std::string& name, Engine::Transform& parent, Engine::Vector2 anchorMin,
                       Engine::Vector2 anchorMax, Engine::Vector2 position, Engine::Vector2 size, const std::string& text,
                       int fontSize) {
    auto* label = MakeRect(name, parent, anchorMin, anchorMax, position, size)->gameObject().AddComponent<Engine::Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetAlignment(Engine::TextAnchor::MiddleCenter);
    label->SetColor(Engine::Color::White());
    label->SetRaycastTarget(false);
    return label;
}

/// A screen-covering root canvas above the game's UI.
Engine::GameObject* MakeRoot(const std::string& name, int sortingOrder) {
    // With no parent and kept across scene loads, the root goes away only when someone destroys
    // it, so the caller has to keep a reference to it.
    Engine::GameObject* root = Engine::GameObject::CreateWith<Engine::RectTransform>(name, nullptr);
    Engine::DontDestroyOnLoad(root);
    root->AddComponent<Engine::Canvas>()->SetSortingOrder(sortingOrder);
    root->AddComponent<Engine::CanvasScaler>()->SetReferenceResolution({REFERENCE_WIDTH, REFERENCE_HEIGHT});
    return root;
}

// Returns the first match by object name, or null when the root is null or nothing matches.
Engine::Text* FindText(Engine::GameObject* root, const std::string& name) {
    if (root == nullptr) return nullptr;
    for (Engine::Text* text : root->GetComponentsInChildren<Engine::Text>(true))
        if (text->gameObject().name() == name) return text;
    return nullptr;
}

// The same search for any component type. A null result is normal: an interstitial has no progress
// bar, so looking one up there gives null.
template <class T>
T* FindIn(Engine::GameObject* root, const std::string& objectName) {
    if (root == nullptr) return nullptr;
    for (T* component : root->GetComponentsInChildren<T>(true))
        if (component->gameObject().name() == objectName) return component;
    return nullptr;
}

}  // namespace

// Queued closures capture `this`. That holds because the agent lives in one static object, and a
// reset assigns into it rather than replacing it.
AdMediation& AdMediation::Agent() {
    static AdMediation agent;
    return agent;
}

// Seed 0 is treated as 1, so both give the same draws.
void AdMediation::SetScript(AdNetworkScript script) {
    m_script = std::move(script);
    m_random = m_script.seed == 0 ? 1u : m_script.seed;
}

// Latencies, fills and show failures all take from this one sequence, so adding or reordering a
// draw shifts the outcomes that follow for the same seed.
double AdMediation::Draw01() {
    // A 32-bit linear congruential step: the same draws on every machine for a seed.
    m_random = m_random * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, and dividing by 2^24 gives a value from 0 up to but not
    // including 1. Compared with `<`, a rate of 1 therefore always succeeds and a rate of 0 never
    // does.
    return static_cast<double>(m_random >> 8) / 16777216.0;
}

// Accepts swapped or negative bounds. Bounds of 900 and 200 are read as 200 to 900, and a draw of
// 0.5 then gives 200 + 0.5 * 700 = 550 ms, returned as 0.55 s; bounds of -100 and 300 become 0 to
// 300. A draw is used up even when both bounds are equal.
double AdMediation::Latency(const AdKindScript& kind) {
    const int low = std::max(0, std::min(kind.latencyMinMs, kind.latencyMaxMs));
    const int high = std::max(low, std::max(kind.latencyMinMs, kind.latencyMaxMs));
    return (low + Draw01() * (high - low)) / 1000.0;
}

// Never runs `run` directly, even for a delay of 0; a negative delay counts as 0. Generation 0
// marks an entry that `Tick` never discards.
void AdMediation::After(double seconds, std::function<void()> run, uint64_t generation) {
    m_pending.push_back({m_now + std::max(0.0, seconds), generation, std::move(run)});
}

// An empty placement name is never capped, even if the script lists one.
bool AdMediation::Capped(const std::string& placement) const {
    const auto& capped = m_script.cappedPlacements;
    return !placement.empty() && std::find(capped.begin(), capped.end(), placement) != capped.end();
}

void AdMediation::SetConsent(bool consented) {
    m_consent = consented;
    // The count is what tells "never set" from "set to no", since the flag is false in both cases.
    ++m_consentSets;
    Engine::Log::Write(Engine::LogSeverity::Message, "AdNetwork", std::string("consent set: ") + (consented ? "yes" : "no"));
}

void AdMediation::RecordLoad(AdUnit unit) {
    const double at = Engine::Time::unscaledTimeAsDouble();
    const std::optional<bool> consent = m_consentSets > 0 ? std::optional<bool>(m_consent) : std::nullopt;
    ++m_loadCount;
    // The counter keeps rising after the list is full: after 1200 loads the list holds the first
    // 1000 and the count is 1200.
    if (m_loads.size() < MAX_LOAD_RECORDS) m_loads.push_back({unit, consent, at});
    if (!Engine::Log::Enabled()) return;
    const char* name = unit == AdUnit::INTERSTITIAL ? "interstitial" : unit == AdUnit::REWARDED_VIDEO ? "rewarded" : "banner";
    char line[128];
    std::snprintf(line, sizeof line, "load %s at %.2f s, consent %s", name, at,
                  !consent ? "not given" : *consent ? "yes" : "no");
    Engine::Log::Write(Engine::LogSeverity::Message, "AdNetwork", line);
}

void AdMediation::Init(const std::string& appKey, const std::vector<AdUnit>& units) {
    (void)appKey;  // the simulated network accepts any key
    m_units = units;
    // Must be set before the rewarded load below, which returns at once on an uninitialised agent.
    m_initialised = true;
    // The unit list decides only this first rewarded load; interstitial and banner loads do not
    // consult it.
    if (std::find(units.begin(), units.end(), AdUnit::REWARDED_VIDEO) != units.end()) LoadRewarded();
}

// A second call for the same object adds nothing. Attach to one object only: each component ticks
// the agent, so two of them would run its timers at double speed.
void AdMediation::AttachDispatcher(Engine::GameObject& object) {
    if (object.GetComponent<AdMediationEvents>() == nullptr) object.AddComponent<AdMediationEvents>();
}

void AdMediation::LoadInterstitial() {
    if (!m_initialised || m_interstitialState != LoadState::NONE) return;
    RecordLoad(AdUnit::INTERSTITIAL);
    m_interstitialState = LoadState::LOADING;
    After(Latency(m_script.interstitial), [this] {
        // An answer counts only while its load is still pending. `Tick` runs a batch it has
        // already taken out of the queue, so a reset made by one callback can be followed by
        // answers from before it.
        if (m_interstitialState != LoadState::LOADING) return;
        // The state is settled before any callback is raised, so a failure handler can request the
        // next load and a ready handler can show the advert straight away. Left at LOADING, both
        // requests would be refused.
        m_interstitialState = LoadState::NONE;
        if (!Online()) {
            onInterstitialAdLoadFailed.Raise({NO_INTERNET_CODE, NO_INTERNET_TEXT});
        } else if (Draw01() < m_script.interstitial.fillRate) {
            m_interstitialState = LoadState::READY;
            onInterstitialAdReady.Raise();
        } else {
            onInterstitialAdLoadFailed.Raise({m_script.interstitial.loadErrorCode, m_script.interstitial.loadErrorText});
        }
    });
}

// Keeps itself going: an unfilled load raises no callback but schedules another attempt. With the
// default latency of 200 to 900 ms, attempts start about 3.2 to 3.9 s apart.
void AdMediation::LoadRewarded() {
    if (!m_initialised || m_rewardedState != LoadState::NONE) return;
    RecordLoad(AdUnit::REWARDED_VIDEO);
    m_rewardedState = LoadState::LOADING;
    After(Latency(m_script.rewarded), [this] {
        if (m_rewardedState != LoadState::LOADING) return;
        // Being offline skips the draw, so failed attempts without a connection use up only their
        // latency draw.
        if (Online() && Draw01() < m_script.rewarded.fillRate) {
            m_rewardedState = LoadState::READY;
            onRewardedVideoAvailabilityChanged.Raise(true);
            return;
        }
        // Back to NONE before the retry is queued, because `LoadRewarded` ignores calls in any
        // other state. If another load has started by the time the retry fires, the retry does
        // nothing.
        m_rewardedState = LoadState::NONE;
        After(REWARDED_RETRY_SECONDS, [this] { LoadRewarded(); });
    });
}

bool AdMediation::IsInterstitialPlacementCapped(const std::string& placement) const { return Capped(placement); }

bool AdMediation::IsRewardedVideoPlacementCapped(const std::string& placement) const { return Capped(placement); }

void AdMediation::ShowInterstitial(const std::string& placement) {
    const AdKindScript& kind = m_script.interstitial;
    // Refused while either kind of advert is on screen. This path leaves the load state alone, so
    // an advert that was ready stays ready for a later attempt.
    if (m_interstitialState != LoadState::READY || m_showKind != ShowKind::NONE || Capped(placement)) {
        ++m_stats.showFailures;
        After(0, [this] { onInterstitialAdShowFailed.Raise({509, "No ads to show"}); });
        return;
    }
    // The advert is used up before the failure draw, so a show that fails here also needs a new
    // load.
    m_interstitialState = LoadState::NONE;
    if (Draw01() < kind.showFailRate) {
        ++m_stats.showFailures;
        // `kind` is captured by value, so the error reported is the one in force at the request
        // even if the script is replaced before delivery.
        After(0, [this, kind] { onInterstitialAdShowFailed.Raise({kind.showErrorCode, kind.showErrorText}); });
        return;
    }
    OpenOverlay(ShowKind::INTERSTITIAL, placement);
    After(0, [this] {
        onInterstitialAdOpened.Raise();
        onInterstitialAdShowSucceeded.Raise();
    });
}

void AdMediation::ShowRewardedVideo(const std::string& placement) {
    const AdKindScript& kind = m_script.rewarded;
    if (m_rewardedState != LoadState::READY || m_showKind != ShowKind::NONE || Capped(placement)) {
        ++m_stats.showFailures;
        After(0, [this] { onRewardedVideoAdShowFailed.Raise({509, "No ads to show"}); });
        return;
    }
    m_rewardedState = LoadState::NONE;
    // Queued ahead of the outcome. Entries with equal due times keep their queue order, so
    // handlers hear that the video is unavailable before they hear that the show failed or opened.
    After(0, [this] { onRewardedVideoAvailabilityChanged.Raise(false); });
    if (Draw01() < kind.showFailRate) {
        ++m_stats.showFailures;
        After(0, [this, kind] {
            onRewardedVideoAdShowFailed.Raise({kind.showErrorCode, kind.showErrorText});
            // Reloads after the failure handlers have run. The refusal above does not need this,
            // since there a video is loaded, loading, waiting for its retry, or on screen.
            LoadRewarded();
        });
        return;
    }
    OpenOverlay(ShowKind::REWARDED, placement);
    After(0, [this] {
        onRewardedVideoAdOpened.Raise();
        onRewardedVideoAdStarted.Raise();
    });
}

void AdMediation::OpenOverlay(ShowKind kind, const std::string& placement) {
    m_showKind = kind;
    m_showPlacement = placement;
    // Taken from the agent's clock, so the countdown stands still while the agent is paused.
    m_showStarted = m_now;
    m_showEnded = false;
    const bool interstitial = kind == ShowKind::INTERSTITIAL;
    if (interstitial) {
        ++m_stats.interstitialsShown;
    } else {
        ++m_stats.rewardedShown;
    }
    Engine::GameObject* root = MakeRoot(interstitial ? INTERSTITIAL_OVERLAY : REWARDED_OVERLAY, OVERLAY_SORTING_ORDER);
    Engine::Transform& top = root->transform();
    // The dim layer takes every tap aimed at the game behind the advert.
    MakeImage("Dim", top, {0.f, 0.f}, {1.f, 1.f}, {}, {}, {0.02f, 0.02f, 0.05f, interstitial ? 0.8f : 0.96f});
    if (interstitial) {
        Engine::Image* card = MakeImage("Card", top, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {600.f, 860.f}, {0.96f, 0.42f, 0.18f, 1.f});
        Engine::Transform& c = card->transform();
        MakeImage("Picture", c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 60.f}, {480.f, 420.f}, {0.99f, 0.86f, 0.30f, 1.f});
        MakeText("Title", c, {0.f, 1.f}, {1.f, 1.f}, {0.f, -70.f}, {-40.f, 80.f}, "Sponsored", 44);
        MakeText("Placement", c, {0.f, 0.f}, {1.f, 0.f}, {0.f, 150.f}, {-40.f, 60.f}, placement, 26);
        MakeText(COUNTDOWN, c, {0.f, 0.f}, {1.f, 0.f}, {0.f, 80.f}, {-40.f, 60.f}, "", 32);
    } else {
        MakeImage("Video", top, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 80.f}, {640.f, 480.f}, {0.20f, 0.55f, 0.85f, 1.f});
        MakeText("Title", top, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 80.f}, {600.f, 80.f}, "Reward video", 44);
        MakeImage("ProgressBack", top, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, -220.f}, {600.f, 36.f}, {0.25f, 0.25f, 0.30f, 1.f});
        Engine::Image* bar = MakeImage(PROGRESS_BAR, top, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, -220.f}, {600.f, 36.f},
                                       {0.30f, 0.85f, 0.35f, 1.f});
        // The fill amount set in `UpdateOverlay` shows as a growing bar only with the filled image
        // type.
        bar->SetType(Engine::ImageType::Filled);
        bar->SetFillMethod(Engine::FillMethod::Horizontal);
        bar->SetFillAmount(0.f);
        MakeText(COUNTDOWN, top, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, -280.f}, {600.f, 60.f}, "", 30);
    }
    Engine::Image* closeImage = MakeImage(CLOSE_BUTTON, top, {1.f, 1.f}, {1.f, 1.f}, {-90.f, -90.f}, {140.f, 90.f},
                                          {0.85f, 0.85f, 0.88f, 1.f});
    auto* close = closeImage->gameObject().AddComponent<Engine::Button>();
    close->onClick().AddListener([] { AdMediation::Agent().CloseOverlay(); });
    Engine::Text* label = MakeText("Label", closeImage->transform(), {0.f, 0.f}, {1.f, 1.f}, {}, {}, "", 28);
    label->SetColor({0.1f, 0.1f, 0.12f, 1.f});
    m_overlay = root;
    // Looked up once: the overlay is updated every frame it shows.
    m_overlayClose = FindIn<Engine::Button>(root, CLOSE_BUTTON);
    m_overlayCloseLabel = FindText(&closeImage->gameObject(), "Label");
    m_overlayCountdown = FindText(root, COUNTDOWN);
    // Stays empty for an interstitial, which builds no bar; `UpdateOverlay` touches the bar only
    // for rewarded videos.
    m_overlayBar = FindIn<Engine::Image>(root, PROGRESS_BAR);
    // Fills in the empty labels and the button state now, without waiting for the next tick.
    UpdateOverlay();
}

void AdMediation::UpdateOverlay() {
    Engine::GameObject* root = m_overlay.Get();
    if (root == nullptr || m_showKind == ShowKind::NONE) return;
    const AdKindScript& kind = m_showKind == ShowKind::INTERSTITIAL ? m_script.interstitial : m_script.rewarded;
    const double length = std::max(0, kind.durationMs) / 1000.0;
    const double elapsed = m_now - m_showStarted;
    const double remaining = std::max(0.0, length - elapsed);
    // True in a single call per show, because `m_showEnded` is set right after it. This keeps the
    // end callback and the reward from being queued again on later frames.
    const bool justEnded = !m_showEnded && remaining <= 0.0;
    if (justEnded) m_showEnded = true;
    Engine::Button* close = m_overlayClose.Get();
    Engine::Text* closeLabel = close ? m_overlayCloseLabel.Get() : nullptr;
    Engine::Text* countdown = m_overlayCountdown.Get();
    // Rounded up, so the text reaches 0 only when the time is over: 0.9 s into a 3 s countdown
    // leaves 2.1 s and shows 3.
    const std::string seconds = std::to_string(static_cast<int>(std::ceil(remaining)));
    if (m_showKind == ShowKind::INTERSTITIAL) {
        // This is what holds an interstitial open: `CloseOverlay` itself does not check the
        // countdown. The rewarded branch leaves the button usable, as a video may be skipped.
        if (close) close->SetInteractable(m_showEnded);
        if (closeLabel) closeLabel->SetText(m_showEnded ? "X" : seconds);
        if (countdown) countdown->SetText(m_showEnded ? "You can close this ad" : "Close in " + seconds + " s");
        return;
    }
    // A video of length 0 shows a full bar instead of dividing by zero; 2.5 s into a 5 s video
    // gives 0.5.
    if (auto* bar = m_overlayBar.Get())
        bar->SetFillAmount(length > 0.0 ? static_cast<float>(std::min(1.0, elapsed / length)) : 1.f);
    if (closeLabel) closeLabel->SetText(m_showEnded ? "Close" : "Skip");
    if (countdown) countdown->SetText(m_showEnded ? "Reward earned" : "Reward in " + seconds + " s");
    if (!justEnded) return;
    // Copied now because the closure runs later, when the overlay may be closed or the script
    // replaced.
    const AdMediationPlacement placement{m_showPlacement, m_script.rewardName, m_script.rewardAmount};
    After(0, [this, placement] {
        onRewardedVideoAdEnded.Raise();
        // Only one of the three timings pays here. AfterClose is paid from `CloseOverlay`, and
        // Never matches neither place.
        if (m_script.rewardTiming == RewardTiming::BeforeClose) {
            ++m_stats.rewardsGranted;
            onRewardedVideoAdRewarded.Raise(placement);
        }
    });
}

void AdMediation::CloseOverlay() {
    if (m_showKind == ShowKind::NONE) return;
    const ShowKind kind = m_showKind;
    const bool ended = m_showEnded;
    const AdMediationPlacement placement{m_showPlacement, m_script.rewardName, m_script.rewardAmount};
    // Cleared at once, so a second press finds nothing open and returns. What is still needed was
    // copied above.
    m_showKind = ShowKind::NONE;
    if (Engine::GameObject* root = m_overlay.Get()) Engine::Destroy(root);
    m_overlay.Reset();
    if (kind == ShowKind::INTERSTITIAL) {
        // With `neverEnds` the overlay is gone but no close is reported, so a caller waiting for
        // that callback keeps waiting. No new interstitial is loaded here; the game has to request
        // it.
        if (!m_script.interstitial.neverEnds) After(0, [this] { onInterstitialAdClosed.Raise(); });
        return;
    }
    // `neverEnds` also withholds a reward due after the close, not just the close callback.
    if (!m_script.rewarded.neverEnds) {
        After(0, [this] { onRewardedVideoAdClosed.Raise(); });
        // A skipped video earns nothing. For one watched to the end and closed at 12.0 s with a
        // 1000 ms delay, the close is delivered on the next tick and the reward on the first tick
        // at or after 13.0 s.
        if (ended && m_script.rewardTiming == RewardTiming::AfterClose) {
            After(m_script.rewardDelayMs / 1000.0, [this, placement] {
                ++m_stats.rewardsGranted;
                onRewardedVideoAdRewarded.Raise(placement);
            });
        }
    }
    LoadRewarded();
}

// Each call outdates the one before. Starting from generation 1, two quick calls get 2 and 3; the
// answer of the first is dropped and raises neither loaded nor failed. A banner already on screen
// stays until a new one fills, so a failed load leaves it in place.
void AdMediation::LoadBanner(AdBannerSize size, AdBannerPosition position) {
    (void)size;  // one strip size is drawn
    if (!m_initialised) return;
    RecordLoad(AdUnit::BANNER);
    m_bannerPosition = position;
    const uint64_t generation = ++m_bannerGeneration;
    After(
        Latency(m_script.banner),
        [this] {
            if (!Online()) {
                onBannerAdLoadFailed.Raise({NO_INTERNET_CODE, NO_INTERNET_TEXT});
                return;
            }
            // The reverse of the `<` test used for the other kinds: with a fill rate of 1 this
            // branch is never taken.
            if (Draw01() >= m_script.banner.fillRate) {
                onBannerAdLoadFailed.Raise({m_script.banner.loadErrorCode, m_script.banner.loadErrorText});
                return;
            }
            PutBanner();
            onBannerAdLoaded.Raise();
        },
        generation);
}

void AdMediation::PutBanner() {
    if (Engine::GameObject* old = m_banner.Get()) Engine::Destroy(old);
    // One below the overlays, so a full-screen advert covers the banner.
    Engine::GameObject* root = MakeRoot(BANNER_STRIP, OVERLAY_SORTING_ORDER - 1);
    const bool top = m_bannerPosition == AdBannerPosition::TOP;
    const Engine::Vector2 anchorMin{0.f, top ? 1.f : 0.f};
    const Engine::Vector2 anchorMax{1.f, top ? 1.f : 0.f};
    // Half the height keeps the strip fully on screen: at the top its centre lies 50 below the
    // edge, so it covers 0 to 100.
    const float y = top ? -BANNER_HEIGHT / 2.f : BANNER_HEIGHT / 2.f;
    Engine::Image* strip = MakeImage("Strip", root->transform(), anchorMin, anchorMax, {0.f, y}, {0.f, BANNER_HEIGHT},
                                     {0.98f, 0.98f, 0.96f, 1.f});
    strip->SetRaycastTarget(false);  // the game's controls near the edge stay reachable
    MakeImage("Accent", strip->transform(), {0.f, 0.f}, {0.f, 1.f}, {60.f, 0.f}, {120.f, 0.f}, {0.96f, 0.42f, 0.18f, 1.f})
        ->SetRaycastTarget(false);
    // Keeps the text clear of the 120 wide accent. The label is 140 narrower than the strip and
    // shifted right by 60, so it starts at 130 and ends 10 before the right edge.
    Engine::Text* label = MakeText("Label", strip->transform(), {0.f, 0.f}, {1.f, 1.f}, {60.f, 0.f}, {-140.f, 0.f},
                                   "Ad  -  Play more games", 30);
    label->SetColor({0.1f, 0.1f, 0.12f, 1.f});
    m_banner = root;
    ++m_stats.bannersShown;
}

void AdMediation::DestroyBanner() {
    ++m_bannerGeneration;  // a load in flight no longer lands
    if (Engine::GameObject* strip = m_banner.Get()) Engine::Destroy(strip);
    m_banner.Reset();
}

void AdMediation::Tick(float seconds) {
    // Returning before anything else freezes the clock, the overlay and the deliveries together.
    if (m_paused) return;
    // A negative step counts as 0, so the clock never runs backwards.
    m_now += std::max(0.f, seconds);
    // Runs before the queue is split, so the end of a video noticed here is reported in this same
    // tick.
    UpdateOverlay();
    // Deliver what is due, in order of due time then queueing; callbacks queued now wait for a later tick.
    std::vector<Pending> due;
    std::vector<Pending> later;
    for (Pending& p : m_pending) (p.due <= m_now ? due : later).push_back(std::move(p));
    // The queue is replaced before any callback runs. Callbacks may call `After`, and adding to a
    // list that is being looped over would invalidate the loop.
    m_pending = std::move(later);
    // The sort must be stable: opened and started, or closed and a reward with no delay, can share
    // a due time and must arrive in the order they were queued.
    std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (Pending& p : due) {
        // Checked just before each run rather than when splitting, so a banner destroyed by an
        // earlier callback in this batch also stops its load from landing.
        if (p.generation != 0 && p.generation != m_bannerGeneration) continue;
        p.run();
    }
}

void AdMediation::ResetForTests() {
    // Both roots are destroyed before the assignment below, which drops the references to them;
    // afterwards the agent could no longer find them. The assignment also empties the queue and
    // the subscriber lists.
    if (Engine::GameObject* root = m_overlay.Get()) Engine::Destroy(root);
    if (Engine::GameObject* strip = m_banner.Get()) Engine::Destroy(strip);
    *this = AdMediation();
    SetScript(AdNetworkScript{});
}

// Unscaled time keeps adverts at normal speed when game time is slowed or stopped.
void AdMediationEvents::Update() { AdMediation::Agent().Tick(Engine::Time::unscaledDeltaTime()); }

}  // namespace Platform
