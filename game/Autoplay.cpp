#include "game/Autoplay.h"

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "ads/AdEvents.h"
#include "core/UIEvents.h"
#include "core/Umbrella.h"
#include "core/Zandor.h"
#include "core/ui/PopUpBase.h"
#include "core/ui/ScreenManager.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/UITestDriver.h"
#include "game/screens/GameScreens.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/MoneyHelper.h"
#include "gameplay/ObjectManager.h"
#include "gameplay/SimpleBank.h"
#include "gameplay/Smashable.h"
#include "gameplay/UpgradeManager.h"
#include "ui/AdLocations.h"
#include "ui/EarningsButtons.h"
#include "game/ScriptedTaps.h"
#include "cross_promotion/CrossPromotion.h"
#include "cross_promotion/CrossPromotionInterstitialPopup.h"
#include "gdpr/PopUpGDPR.h"
#include "rating/RatePopUp.h"
#include "ui/PopUpObjectDestroyed.h"
#include "ui/PopUpOfflineEarnings.h"
#include "ui/StartScreen.h"
#include "ui/UpgradeButton.h"
#include "platform/AdMediation.h"

namespace {

namespace Names = GameScreens::Names;
constexpr float STEP = 1.f / 60.f;
constexpr int FRAMES_PER_TAP = 2;  // press, then release one frame later
std::FILE* s_dropLog = nullptr;

Engine::GameObject* FindActive(Engine::GameObject& root, const std::string& name) { return FindActiveByName(root, name); }

/// FindActive for several names in one walk: found[i] is the first active object called names[i].
template <size_t N>
void FindActive(Engine::GameObject& root, const std::array<const char*, N>& names, std::array<Engine::GameObject*, N>& found) {
    if (!root.activeInHierarchy() || root.IsPendingDestroy()) return;
    for (size_t i = 0; i < N; ++i) {
        if (found[i] == nullptr && root.name() == names[i]) found[i] = &root;
    }
    for (Engine::Transform* child : root.transform().children()) FindActive(child->gameObject(), names, found);
}

/// True while FindObjectOfType would still meet `component`: alive, not being destroyed, and every object
/// from its own up to its root switched on and not being destroyed.
bool StillFindable(const Engine::Component* component) {
    if (component == nullptr || component->IsPendingDestroy()) return false;
    for (const Engine::Transform* t = &component->transform(); t != nullptr; t = t->parent()) {
        const Engine::GameObject& o = t->gameObject();
        if (o.IsPendingDestroy() || !o.activeSelf()) return false;
    }
    return true;
}

bool AdsAvailable(const std::string& location) {
    auto* ads = ZDCore::Umbrella::Instance().Ads();
    return ads != nullptr && ads->GetAdsManager() != nullptr && ads->CanShowRewardAd(location);
}

std::string Levels() {
    UpgradeManager* upgrades = UpgradeManager::Instance();
    return "H" + std::to_string(upgrades->GetLevel(UpgradeType::HEIGHT)) + "/P" +
           std::to_string(upgrades->GetLevel(UpgradeType::POWER)) + "/O" +
           std::to_string(upgrades->GetLevel(UpgradeType::OFFLINE));
}

/// What the bot saw of one drop.
struct DropRecord {
    std::string object;
    std::string intro = "none";
    int64_t healthBefore = 0;
    int64_t healthAfter = 0;
    int64_t maxHealth = 0;
    int64_t moneyBefore = 0;
    int indexAtHit = 0;
    int indexAtPopup = -1;
    bool destroyed = false;
    bool hit = false;
};

class Bot {
public:
    Bot(std::FILE* out, std::FILE* dropLog) : m_out(out), m_dropLog(dropLog) {
        GameplayEvents::GameStarted.Subscribe(this, [this] { OnGameStarted(); });
        GameplayEvents::SmashableHit.Subscribe(this, [this](bool destroyed, Smashable* smashable) { OnHit(destroyed, smashable); });
        GameplayEvents::RestartedGame.Subscribe(this, [this] { OnRestarted(); });
        ZDCore::UIEvents::PopUpShown.Subscribe(this, [this](int) { m_popups.stale = true; });
        ZDCore::UIEvents::PopUpClosed.Subscribe(this, [this](int) { m_popups.stale = true; });
        ZDAds::Ads::AdEvents::InterstitialAdShown.Subscribe(this, [this](const std::string&) { ++m_interstitialsSeen; });
        ZDAds::Ads::AdEvents::RewardAdShown.Subscribe(this, [this](const std::string&) { ++m_rewardVideosSeen; });
        ZDAds::Ads::AdEvents::CrossPromotionAdShown.Subscribe(this, [this](const std::string&) { ++m_promotionsSeen; });
    }
    ~Bot() {
        GameplayEvents::GameStarted.Unsubscribe(this);
        GameplayEvents::SmashableHit.Unsubscribe(this);
        GameplayEvents::RestartedGame.Unsubscribe(this);
        ZDCore::UIEvents::PopUpShown.Unsubscribe(this);
        ZDCore::UIEvents::PopUpClosed.Unsubscribe(this);
        ZDAds::Ads::AdEvents::InterstitialAdShown.Unsubscribe(this);
        ZDAds::Ads::AdEvents::RewardAdShown.Unsubscribe(this);
        ZDAds::Ads::AdEvents::CrossPromotionAdShown.Unsubscribe(this);
    }

    int dropsDone() const { return m_dropsDone; }
    int destroyedCount() const { return m_destroyed; }
    int interstitialsSeen() const { return m_interstitialsSeen; }
    int rewardVideosSeen() const { return m_rewardVideosSeen; }
    int promotionsSeen() const { return m_promotionsSeen; }

    /// Looks at the screen after a frame and taps what a player would tap.
    void Step() {
        if (m_waitFrames > 0) {
            --m_waitFrames;
            return;
        }
        if (HandleAdvert()) return;
        if (HandlePopUps()) return;
        HandleStartScreen();
    }

private:
    bool Tap(Engine::GameObject* object) {
        if (object == nullptr || !Engine::UITestDriver::IsClickable(*object)) return false;
        if (!Engine::UITestDriver::Click(*object)) return false;
        m_waitFrames = FRAMES_PER_TAP;
        return true;
    }

    /// An advert on screen covers everything: close an interstitial once its countdown allows it, watch a
    /// rewarded video to the end of its progress bar, then close it.
    bool HandleAdvert() {
        Engine::GameObject* overlay = Platform::AdMediation::Agent().ShowingOverlay();
        if (overlay == nullptr) return false;
        if (Engine::GameObject* bar = FindActive(*overlay, Platform::AdMediation::PROGRESS_BAR)) {
            auto* image = bar->GetComponent<Engine::Image>();
            if (image != nullptr && image->fillAmount() < 1.f) return true;
        }
        Tap(FindActive(*overlay, Platform::AdMediation::CLOSE_BUTTON));
        return true;
    }

    /// The popups the bot knows of, as the world's search would find them. Looked up again only when a
    /// popup opened or closed, or one of them can no longer be found (destroyed, switched off), not every frame.
    struct Popups {
        bool stale = true;
        Engine::WeakRef<PopUpObjectDestroyed> destroyed;    // first one found, or empty
        Engine::WeakRef<PopUpOfflineEarnings> offline;      // first one found, or empty
        Engine::WeakRef<ZDGDPR::UI::PopUpGDPR> consent;     // first one found, or empty
        Engine::WeakRef<ZDRating::UI::RatePopUp> rating;    // first one found, or empty
        Engine::WeakRef<ZDCrossPromotion::UI::CrossPromotionInterstitialPopup> promotion;  // first one found, or empty
        std::vector<Engine::WeakRef<ZDCore::PopUpBase>> all;  // in the world's order
    };

    void RefreshPopups() {
        auto gone = [](const auto& ref) { return ref.IsAlive() && !StillFindable(ref.Get()); };
        bool stale = m_popups.stale || gone(m_popups.destroyed) || gone(m_popups.offline) || gone(m_popups.consent) ||
                     gone(m_popups.rating) || gone(m_popups.promotion);
        for (const auto& popup : m_popups.all) stale = stale || !StillFindable(popup.Get());
        if (!stale) return;
        m_popups.stale = false;
        m_popups.destroyed = Engine::FindObjectOfType<PopUpObjectDestroyed>();
        m_popups.offline = Engine::FindObjectOfType<PopUpOfflineEarnings>();
        m_popups.consent = Engine::FindObjectOfType<ZDGDPR::UI::PopUpGDPR>();
        m_popups.rating = Engine::FindObjectOfType<ZDRating::UI::RatePopUp>();
        m_popups.promotion = Engine::FindObjectOfType<ZDCrossPromotion::UI::CrossPromotionInterstitialPopup>();
        m_popups.all.clear();
        for (ZDCore::PopUpBase* popup : Engine::FindObjectsOfType<ZDCore::PopUpBase>()) m_popups.all.emplace_back(popup);
    }

    /// Taps the close button of a popup other than `keep` that opened after it (so sits above it); true when
    /// it tapped.
    bool CloseOthers(const ZDCore::PopUpBase* keep) {
        bool after = false;
        for (const auto& ref : m_popups.all) {
            ZDCore::PopUpBase* popup = ref.Get();
            if (popup == keep) {
                after = true;
                continue;
            }
            if (after && popup != nullptr && !popup->IsClosing() && Tap(FindActive(popup->gameObject(), "CloseButton")))
                return true;
        }
        return false;
    }

    /// Reward popups first (they sit above everything), then any other popup that is in the way.
    bool HandlePopUps() {
        if (!ZDCore::PopUpBase::IsTherePopupActive()) return false;
        RefreshPopups();
        if (HandlePromotion()) return true;
        if (HandleConsent()) return true;
        if (HandleRatingPrompt()) return true;
        // A video offer that could not be shown opens an information popup above the reward popup ("No
        // connection"): it is closed first, then the reward collected, as a player would.
        if (auto* popup = m_popups.destroyed.Get()) {
            if (m_drop.indexAtPopup < 0) m_drop.indexAtPopup = ObjectManager::Instance()->GetUnLoopedSmashIndex();
            if (CloseOthers(popup)) return true;
            if (!popup->IsClosing()) HandleEarnings(popup->gameObject(), popup->GetEarningsButtons());
            return true;
        }
        if (auto* popup = m_popups.offline.Get()) {
            if (CloseOthers(popup)) return true;
            EarningsButtons* block = popup->GetEarningsButtons();
            if (block != nullptr && popup->instanceId() != m_offlineSeen) {
                m_offlineSeen = popup->instanceId();
                std::fprintf(m_out, "offline earnings: %s offered\n", MoneyHelper::Format(block->GetAmount()).c_str());
            }
            if (!popup->IsClosing()) HandleEarnings(popup->gameObject(), block);
            return true;
        }
        for (const auto& ref : m_popups.all) {
            ZDCore::PopUpBase* popup = ref.Get();
            if (popup != nullptr && !popup->IsClosing() && Tap(FindActive(popup->gameObject(), "CloseButton"))) return true;
        }
        return false;
    }

    /// A promotion popup covers the game like an interstitial: watch its video to the end, wait for its close
    /// button, then close it and say what played. True while one is up.
    bool HandlePromotion() {
        auto* promo = m_popups.promotion.Get();
        if (promo == nullptr) return false;
        if (promo->IsClosing()) return true;
        const ZDCrossPromotion::UI::CrossPromotion* player = promo->Player();
        if (player != nullptr && player->IsPlayingVideo()) return true;
        Engine::GameObject* close = FindActive(promo->gameObject(), Names::PROMO_CLOSE);
        if (close == nullptr || !Engine::UITestDriver::IsClickable(*close)) return true;
        const std::string name = player ? player->GetCurrentAdAnalyticName() : std::string();
        const int frames = player ? player->FramesDecoded() : 0;
        const bool still = player != nullptr && player->ShowsStillImage();
        if (Tap(close))
            std::fprintf(m_out, "cross-promotion: interstitial \"%s\" (%s) closed, video frames decoded %d%s\n",
                         name.c_str(), promo->AnalyticsLocation().c_str(), frames, still ? ", still image shown" : "");
        return true;
    }

    /// The consent popup: the tick, OK, then the close button of the revoke view. A player says yes once
    /// and the run goes on. True when it tapped.
    bool HandleConsent() {
        auto* consent = m_popups.consent.Get();
        if (consent == nullptr || consent->IsClosing()) return false;
        if (consent->Agreed()) return Tap(FindActive(consent->gameObject(), Names::GDPR_REVOKE_CLOSE));
        if (Tap(FindActive(consent->gameObject(), Names::GDPR_ACCEPT))) {
            std::fprintf(m_out, "consent: popup answered (agreed)\n");
            return true;
        }
        return Tap(FindActive(consent->gameObject(), Names::GDPR_TICK));
    }

    /// The rating prompt: five stars, then the store button (the prompt closes itself when no pause follows).
    /// True when it tapped; a prompt under another popup waits.
    bool HandleRatingPrompt() {
        auto* prompt = m_popups.rating.Get();
        if (prompt == nullptr || prompt->IsClosing()) return false;
        if (!prompt->IsRated()) return Tap(FindActive(prompt->gameObject(), std::string(Names::RATE_STAR) + "5"));
        if (m_rateActionOn != prompt->instanceId()) {
            m_rateActionOn = prompt->instanceId();
            return Tap(FindActive(prompt->gameObject(), Names::RATE_ACTION));
        }
        // The store button did not take the prompt away (without a connection an information popup opens above
        // it instead): close what sits above it, then dismiss the prompt, as a player would.
        if (CloseOthers(prompt)) return true;
        return Tap(FindActive(prompt->gameObject(), Names::RATE_NOT_NOW));
    }

    void HandleEarnings(Engine::GameObject& popup, EarningsButtons* block) {
        if (block == nullptr || block->HasFinished()) return;
        const std::uint64_t id = block->instanceId();
        if (m_offerCountedOn != id &&
            (FindActive(popup, Names::DOUBLE_BUTTON) != nullptr || FindActive(popup, Names::TRIPLE_BUTTON) != nullptr)) {
            m_offerCountedOn = id;
            ++m_rewardOffers;
        }
        if (m_videoTriedOn != id) {
            for (auto [name, type] : {std::pair{Names::DOUBLE_BUTTON, ButtonTypePressed::DOUBLE},
                                      std::pair{Names::TRIPLE_BUTTON, ButtonTypePressed::TRIPLE}}) {
                Engine::GameObject* button = FindActive(popup, name);
                if (button != nullptr && AdsAvailable(block->GetAdLocationString(type)) && Tap(button)) {
                    m_videoTriedOn = id;
                    return;
                }
            }
        }
        Tap(FindActive(popup, Names::COLLECT_BUTTON));
    }

    void HandleStartScreen() {
        auto* screen = dynamic_cast<StartScreen*>(ZDCore::ScreenManager::Instance()->GetCurrentScreen());
        if (screen == nullptr || screen->IsPendingDestroy()) return;
        Engine::GameObject& root = screen->gameObject();
        if (screen->instanceId() != m_visit) {
            m_visit = screen->instanceId();
            m_boughtThisVisit = false;
            m_intro = "none";
        }
        // One walk of the screen for everything the bot looks for on it.
        static constexpr std::array<const char*, 8> NAMES = {
            Names::CLAPPER_BOARD, Names::CLAPPER_BOARD_GOLD, Names::FINISHER_BUTTON, Names::FINISHER_BLOCKER,
            Names::START_BUTTON, Names::UPGRADE_HEIGHT, Names::UPGRADE_POWER, Names::UPGRADE_OFFLINE};
        std::array<Engine::GameObject*, NAMES.size()> found{};
        FindActive(root, NAMES, found);
        if (found[0] != nullptr) m_intro = "board";
        if (found[1] != nullptr) m_intro = "gold";
        Engine::GameObject* finisher = found[2];
        if (found[3] != nullptr) {
            Tap(finisher);  // the tutorial's free finisher is the only way on
            return;
        }
        if (!m_boughtThisVisit && BuyUpgrade({found[5], found[6], found[7]})) return;
        // The finisher's video once a visit: when it cannot be shown (an information popup answers instead), the
        // bot drops without it, as a player would.
        if (m_finisherTriedOn != m_visit && AdsAvailable(AdLocations::REWARD_FINISHER) && Tap(finisher)) {
            m_finisherTriedOn = m_visit;
            return;
        }
        Tap(found[4]);
    }

    /// Taps the cheapest affordable upgrade (or, with adverts, a free-upgrade offer); true when it tapped.
    /// `buttons`: the height, power and offline upgrade buttons as found on the screen (nullptr when absent).
    bool BuyUpgrade(const std::array<Engine::GameObject*, 3>& buttons) {
        UpgradeManager* upgrades = UpgradeManager::Instance();
        Engine::GameObject* best = nullptr;
        int64_t bestCost = 0;
        for (Engine::GameObject* object : buttons) {
            auto* button = object ? object->GetComponent<UpgradeButton>() : nullptr;
            if (button == nullptr || !Engine::UITestDriver::IsClickable(*object)) continue;
            const UpgradeType type = button->GetUpgradeType();
            if (button->GetState() == UpgradeButton::State::VIDEO) {
                if (AdsAvailable(AdLocations::REWARD_AD_UPGRADE) && Tap(object)) {
                    m_boughtThisVisit = true;
                    ++m_upgradesBought;
                    return true;
                }
                continue;
            }
            if (upgrades->IsAtLevelCap(type) || !upgrades->CanAfford(type)) continue;
            const int64_t cost = upgrades->GetCost(type);
            if (best == nullptr || cost < bestCost) {
                best = object;
                bestCost = cost;
            }
        }
        if (best == nullptr) return false;
        m_boughtThisVisit = true;
        if (!Tap(best)) return false;
        ++m_upgradesBought;
        return true;
    }

    void OnGameStarted() {
        if (m_inDrop) return;  // the character's release raises it a second time
        m_inDrop = true;
        m_drop = DropRecord{};
        m_drop.intro = m_intro;
        ObjectManager* objects = ObjectManager::Instance();
        m_drop.maxHealth = objects->GetSmashableHealth();
        m_drop.healthBefore = Zandor::GetLong("smashable_health", m_drop.maxHealth);
        m_drop.moneyBefore = SimpleBank::Instance()->Money();
    }

    void OnHit(bool destroyed, Smashable* smashable) {
        ObjectManager* objects = ObjectManager::Instance();
        m_drop.hit = true;
        m_drop.destroyed = destroyed;
        m_drop.object = objects->GetSmashableClientID();
        m_drop.indexAtHit = objects->GetUnLoopedSmashIndex();
        m_drop.healthAfter = smashable ? smashable->GetHealth() : 0;
        if (smashable) m_drop.maxHealth = smashable->GetMaxHealth();
    }

    void OnRestarted() {
        if (!m_inDrop) return;
        m_inDrop = false;
        ++m_dropsDone;
        if (m_drop.destroyed) ++m_destroyed;
        const int64_t money = SimpleBank::Instance()->Money();
        const int64_t shownHealth = m_drop.healthAfter > 0 ? m_drop.healthAfter : 0;
        std::fprintf(m_out, "drop %d: object=%s intro=%s damage=%lld health=%lld/%lld destroyed=%s index=%d->%d earned=%s money=%s levels=%s\n",
                     m_dropsDone, m_drop.object.c_str(), m_drop.intro.c_str(),
                     static_cast<long long>(m_drop.healthBefore - m_drop.healthAfter), static_cast<long long>(shownHealth),
                     static_cast<long long>(m_drop.maxHealth), m_drop.destroyed ? "yes" : "no", m_drop.indexAtHit,
                     m_drop.indexAtPopup, MoneyHelper::Format(money - m_drop.moneyBefore).c_str(),
                     MoneyHelper::Format(money).c_str(), Levels().c_str());
        std::fflush(m_out);
        if (m_dropLog != nullptr) WriteDropLine(money, shownHealth);
    }

    void WriteDropLine(int64_t money, int64_t shownHealth) {
        UpgradeManager* upgrades = UpgradeManager::Instance();
        std::string object;  // client ids are plain identifiers; escape anyway so the line stays JSON
        for (char c : m_drop.object) {
            if (c == '"' || c == '\\') object += '\\';
            if (static_cast<unsigned char>(c) >= 0x20) object += c;
        }
        std::fprintf(m_dropLog,
                     "{\"drop\":%d,\"object\":\"%s\",\"index\":%d,\"destroyed\":%s,\"damage\":%lld,\"health\":%lld,"
                     "\"maxHealth\":%lld,\"earned\":%lld,\"money\":%lld,\"height\":%d,\"power\":%d,\"offline\":%d,"
                     "\"upgradesBought\":%d,\"simulatedSeconds\":%.3f,\"interstitialsSeen\":%d,\"rewardVideosSeen\":%d,"
                     "\"rewardOffers\":%d}\n",
                     m_dropsDone, object.c_str(), m_drop.indexAtHit, m_drop.destroyed ? "true" : "false",
                     static_cast<long long>(m_drop.healthBefore - m_drop.healthAfter), static_cast<long long>(shownHealth),
                     static_cast<long long>(m_drop.maxHealth), static_cast<long long>(money - m_drop.moneyBefore),
                     static_cast<long long>(money), upgrades->GetLevel(UpgradeType::HEIGHT),
                     upgrades->GetLevel(UpgradeType::POWER), upgrades->GetLevel(UpgradeType::OFFLINE), m_upgradesBought,
                     Engine::Time::unscaledTimeAsDouble(), m_interstitialsSeen, m_rewardVideosSeen, m_rewardOffers);
        std::fflush(m_dropLog);
    }

    std::FILE* m_out;
    Popups m_popups;
    std::FILE* m_dropLog;
    DropRecord m_drop;
    std::string m_intro = "none";
    std::uint64_t m_visit = 0;
    std::uint64_t m_finisherTriedOn = 0;  // the start-screen visit whose finisher video was asked for
    std::uint64_t m_videoTriedOn = 0;
    std::uint64_t m_offlineSeen = 0;
    std::uint64_t m_rateActionOn = 0;  // the rating prompt whose store button was pressed
    std::uint64_t m_offerCountedOn = 0;
    int m_rewardOffers = 0;
    int m_upgradesBought = 0;
    int m_waitFrames = 0;
    int m_dropsDone = 0;
    int m_destroyed = 0;
    int m_interstitialsSeen = 0;
    int m_rewardVideosSeen = 0;
    int m_promotionsSeen = 0;
    bool m_inDrop = false;
    bool m_boughtThisVisit = false;
};

}  // namespace

void Autoplay::SetDropLog(std::FILE* log) { s_dropLog = log; }

int Autoplay::Run(Engine::App& app, int drops, std::FILE* out, const std::function<void()>& afterFrame) {
    const auto wallStart = std::chrono::steady_clock::now();
    // The wall clock follows the simulation, so cooldowns and time stamps repeat run to run.
    const int64_t clockStart = Engine::Clock::NowMs();
    Engine::Clock::SetFakeMs(clockStart);
    Bot bot(out, s_dropLog);
    int exitCode = 0;
    int framesAtLastDrop = Engine::Time::frameCount();
    int lastDrops = 0;
    while (bot.dropsDone() < drops && !app.quitRequested()) {
        app.Frame(STEP);
        Engine::Clock::SetFakeMs(clockStart + std::llround(Engine::Time::unscaledTimeAsDouble() * 1000.0));
        if (afterFrame) afterFrame();
        bot.Step();
        if (bot.dropsDone() != lastDrops) {
            lastDrops = bot.dropsDone();
            framesAtLastDrop = Engine::Time::frameCount();
        } else if (Engine::Time::frameCount() - framesAtLastDrop > FRAMES_PER_DROP_LIMIT) {
            std::fprintf(out, "autoplay: drop %d did not finish within %d frames\n", lastDrops + 1, FRAMES_PER_DROP_LIMIT);
            exitCode = EXIT_STUCK;
            break;
        }
    }
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double simulated = Engine::Time::unscaledTimeAsDouble();
    UpgradeManager* upgrades = UpgradeManager::Instance();
    std::fprintf(out, "summary\n");
    std::fprintf(out, "  drops               %d\n", bot.dropsDone());
    std::fprintf(out, "  objects destroyed   %d\n", bot.destroyedCount());
    std::fprintf(out, "  money               %s\n", MoneyHelper::Format(SimpleBank::Instance()->Money()).c_str());
    std::fprintf(out, "  upgrade levels      height %d, power %d, offline %d\n", upgrades->GetLevel(UpgradeType::HEIGHT),
                 upgrades->GetLevel(UpgradeType::POWER), upgrades->GetLevel(UpgradeType::OFFLINE));
    std::fprintf(out, "  interstitials seen  %d\n", bot.interstitialsSeen());
    std::fprintf(out, "  reward videos seen  %d\n", bot.rewardVideosSeen());
    std::fprintf(out, "  promotions seen     %d\n", bot.promotionsSeen());
    const Platform::AdMediationStats& network = Platform::AdMediation::Agent().Stats();
    std::fprintf(out, "  ad network          %d interstitials, %d reward videos, %d rewards, %d banners shown\n",
                 network.interstitialsShown, network.rewardedShown, network.rewardsGranted, network.bannersShown);
    std::fprintf(out, "  frames              %d\n", Engine::Time::frameCount());
    std::fprintf(out, "  simulated time      %.2f s\n", simulated);
    std::fprintf(out, "wall time             %.3f s\n", wallSeconds);
    std::fprintf(out, "wall speed            %.0f simulated seconds per wall second\n",
                 wallSeconds > 0.0 ? simulated / wallSeconds : 0.0);
    std::fflush(out);
    return exitCode;
}
