// The promotion views with the game's templates on the kit's start-up: the ambient view's rotation (loops,
// an ad that never moves on, a blank slot), the interstitial popup's close countdown, tap and ad events,
// the banner's single report, and the sound: a mute location has no audio source, and another advert mutes
// a playing promotion until it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>

#include "ads/AdEvents.h"
#include "core/ui/DefaultPopUps.h"
#include "cross_promotion/CrossPromotion.h"
#include "cross_promotion/CrossPromotionAmbient.h"
#include "cross_promotion/CrossPromotionBanner.h"
#include "cross_promotion/CrossPromotionInterface.h"
#include "cross_promotion/CrossPromotionInterstitialPopup.h"
#include "engine/Application.h"
#include "engine/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITestDriver.h"
#include "engine/video/VideoPlayer.h"
#include "game/screens/GameScreens.h"
#include "tests/cross_promotion/CrossPromotionFixture.h"
#include "tests/engine/SampleContent.h"

namespace {

using BonkTest::PromoAd;
using BonkTest::PromoLocation;
using ZDCrossPromotion::UI::CrossPromotion;
using ZDCrossPromotion::UI::CrossPromotionInterstitialPopup;

// Reads the file in binary mode so the media bytes arrive unchanged. A file that can't be opened
// gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The first object called `name` under `root`, switched on or not.
Engine::GameObject* FindByName(Engine::GameObject& root, const std::string& name) {
    // Depth first, with the root itself as the first candidate: a parent wins over its descendants
    // and an earlier sibling's whole subtree over a later sibling. Active state isn't looked at,
    // so callers that care must check it themselves.
    if (root.name() == name) return &root;
    for (Engine::Transform* child : root.transform().children())
        if (Engine::GameObject* found = FindByName(child->gameObject(), name)) return found;
    return nullptr;
}

// Fixture for the promotion views: each test answers the kit with locations and ads through
// Answer(), opens one view and steps frames until it reacts. The ads name their files by the keys
// put in `media`, and links that a tap opens end up in `opened`.
class CrossPromotionViews : public BonkTest::CrossPromotionFixture {
protected:
    void SetUp() override {
        CrossPromotionFixture::SetUp();
        const std::string& content = BonkTest::SampleContentDir();
        // The skip returns from SetUp before Launch(), and gtest still runs TearDown afterwards,
        // so TearDown must not count on a started kit.
        if (content.empty()) GTEST_SKIP() << "no sample content (ffmpeg missing)";
        media["clip.mp4"] = ReadFile(content + "/media/promo_drop.mp4");
        media["still.png"] = ReadFile(content + "/media/promo_still.png");
        ZDCore::DefaultPopUps::Register();
        GameScreens::RegisterCrossPromotionTemplates();
        Engine::Application::SetOpenURLHandler([this](const std::string& url) { opened.push_back(url); });
        ZDCore::WebImage::ResetForTests();
        Launch();
    }
    /// Starts the kit with the game's promotion templates (after Restart(): the next run of the game).
    void Launch() {
        m_systems = Engine::InstallUISystems(*m_app);  // the popups' intro and outro animations
        // The views component needs its three template paths before the configuration gets hold of
        // it, so both happen inside the scene set-up callback.
        StartKit([](MainScene& s) {
            auto* views = s.root->AddComponent<ZDCrossPromotion::CrossPromotion::CrossPromotionInterface>();
            views->SetTemplatePaths(GameScreens::PROMO_AMBIENT_PATH, GameScreens::PROMO_INTERSTITIAL_PATH,
                                    GameScreens::PROMO_BANNER_PATH);
            s.config.crossPromotionInterface = views;
        });
    }
    void TearDown() override {
        // The handler installed in SetUp captures this fixture, so it is replaced before the
        // fixture goes away.
        Engine::Application::SetOpenURLHandler({});
        ZDCore::WebImage::ResetForTests();
        CrossPromotionFixture::TearDown();
    }

    /// The ambient list `ads` (at "loc-a") once the videos are cached; answers the player of a new ambient view.
    CrossPromotion* Ambient(const std::vector<PromoAd>& ads, bool mute = true) {
        // The location's list loops here; a test that needs the end of a list has to send its own
        // answer.
        Answer({{"loc-a", "Ambient", R"({"loopList": true})", mute}}, ads);
        // Looks at the first ad alone: a list that opens with a blank slot goes on without waiting
        // for the clip. The checks in this helper are EXPECT because gtest's ASSERT can't be used
        // in a function that returns a value; a failure shows up as a null player, which the
        // callers assert on.
        if (!ads.front().video.empty()) {
            EXPECT_TRUE(FramesUntil([&] { return Manager().Cache()->IsVideoCached(std::string(HOST) + "clip.mp4", false); }));
        }
        auto* container = Engine::GameObject::Create("Container");
        EXPECT_TRUE(Display().TryShowCrossPromotionAmbient(&container->transform()));
        Frames(2);
        auto* ambient = container->GetComponentInChildren<ZDCrossPromotion::UI::CrossPromotionAmbient>(true);
        return ambient ? ambient->Player() : nullptr;
    }
    /// One frame, then a millisecond of real time: the video worker decodes in real time, so a headless
    /// frame loop must leave it some.
    void VideoFrame() {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The condition is tested before each frame and once more at the end, so one that already
    // holds costs no frame, and it must give the same answer when asked twice. Returns false once
    // `limit` frames have passed without it.
    bool VideoFramesUntil(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit && !done(); ++i) VideoFrame();
        return done();
    }
    /// The index of the ambient location each time a video ends, until `plays` ended.
    std::vector<int> IndexAtEachEnd(CrossPromotion& player, int plays) {
        // Compares the count of ended videos before and after each frame and, when it rose, notes
        // the index as it stands after that frame. The 6000-frame cap turns a stalled video into a
        // list that is too short, which fails the caller's comparison instead of hanging.
        std::vector<int> out;
        for (int i = 0; i < 6000 && player.VideosPlayed() < plays; ++i) {
            const int before = player.VideosPlayed();
            VideoFrame();
            if (player.VideosPlayed() != before) out.push_back(Location("Ambient")->Index());
        }
        return out;
    }
    /// Opens the interstitial popup with `settings` and one still-image ad.
    CrossPromotionInterstitialPopup* Popup(const std::string& settings, std::function<void()> onFinish = {}) {
        // No frame runs between showing the popup and returning it, so a caller can count frames
        // from its opening. The "collect" passed here is the analytics location that the popup
        // reports later.
        Answer({{"loc-i", "Interstitial", settings}},
               {{"i1", "loc-i", "Promo", "", 0, "active", 10000, "still.png", "market://details?id=promo"}});
        Display().ShowCrossPromotionInterstitial(std::move(onFinish), "collect");
        return Display().CurrentInterstitial();
    }

    std::vector<std::string> opened;
    Engine::UISystems m_systems;
};

// A full round is four plays, three of the first ad and one of the second. Six ends are recorded
// so that the fifth and sixth (0, 1) repeat the first and second, which shows that the loop count
// starts afresh when the list comes round.
TEST_F(CrossPromotionViews, AnAdLoopingTwicePlaysThreeTimesAndTheIndexMovesAsTheThirdStarts) {
    CrossPromotion* player = Ambient({{"a1", "loc-a", "Looped", "clip.mp4", 2}, {"a2", "loc-a", "Next", "clip.mp4", 0}});
    ASSERT_NE(player, nullptr);
    // Seen as each play ends, when the next has just started: the second play keeps the index, the third
    // moves it on, the other ad's single play moves it back (the list loops), and so on.
    EXPECT_EQ(IndexAtEachEnd(*player, 6), (std::vector<int>{0, 1, 0, 0, 0, 1}));
}

// The list itself loops and has a second ad, so an index that stays 0 over three ends can only
// come from the negative count. The name is checked too, since the index alone doesn't tell which
// ad the player holds.
TEST_F(CrossPromotionViews, AnAdWithANegativeLoopCountNeverMovesOn) {
    CrossPromotion* player = Ambient({{"a1", "loc-a", "Forever", "clip.mp4", -1}, {"a2", "loc-a", "Never", "clip.mp4", 0}});
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(IndexAtEachEnd(*player, 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(player->GetCurrentAdAnalyticName(), "Forever");
}

TEST_F(CrossPromotionViews, AListThatDoesNotLoopHidesTheViewAfterItsLastAd) {
    // Empty settings leave out loopList, which is why this test doesn't go through Ambient().
    Answer({{"loc-a", "Ambient", "{}"}}, {{"a1", "loc-a", "Only", "clip.mp4", 0}});
    ASSERT_TRUE(FramesUntil([&] { return Manager().Cache()->IsVideoCached(std::string(HOST) + "clip.mp4", false); }));
    auto* container = Engine::GameObject::Create("Container");
    ASSERT_TRUE(Display().TryShowCrossPromotionAmbient(&container->transform()));
    Frames(2);
    CrossPromotion* player = container->GetComponentInChildren<ZDCrossPromotion::UI::CrossPromotionAmbient>(true)->Player();
    // Waits for the view to be showing first; otherwise the hidden state checked after the clip's
    // end could mean that it had not appeared yet.
    ASSERT_TRUE(VideoFramesUntil([&] { return player->IsShowing(); }));
    ASSERT_TRUE(VideoFramesUntil([&] { return player->VideosPlayed() == 1; }));
    EXPECT_FALSE(player->IsShowing());
    EXPECT_FALSE(Location("Ambient")->CanShow());
}

// The slot's 5000 ms are 300 frames at 60 a second. The lower bound of 295 leaves room for the
// frames that Ambient() ran before the count began; the upper one of 540 gives the clip about four
// seconds to get ready. If nothing shows within 900 frames, shownAt stays -1 and fails the lower
// bound.
TEST_F(CrossPromotionViews, ABlankSlotHidesTheViewForItsTimerThenTheNextAdPlays) {
    CrossPromotion* player = Ambient({{"e1", "loc-a", "Blank", "", 0, "empty", 5000}, {"a1", "loc-a", "After", "clip.mp4", 0}});
    ASSERT_NE(player, nullptr);
    int shownAt = -1;
    for (int frame = 0; frame < 900 && shownAt < 0; ++frame) {
        VideoFrame();
        if (player->IsShowing()) shownAt = frame;
    }
    EXPECT_GE(shownAt, 5 * 60 - 5) << "hidden for the blank slot's 5 s";
    EXPECT_LT(shownAt, 9 * 60) << "then the next ad plays once its video is ready";
    EXPECT_EQ(player->GetCurrentAdAnalyticName(), "After");
}

// The figure is the remaining time rounded up: 2.5 s left reads "3" for half a second, then "2"
// and "1" last a second each, and the close button follows at frame 150.
TEST_F(CrossPromotionViews, TheCloseButtonCountsDownWholeSecondsThenAppears) {
    CrossPromotionInterstitialPopup* popup = Popup(R"({"delayBeforeClose": 2500})");
    ASSERT_NE(popup, nullptr);
    auto find = [&](const char* name) { return FindByName(popup->gameObject(), name); };
    // Keeps a text only when it differs from the last one, so the list holds the sequence of
    // figures however many frames each stays up.
    std::vector<std::string> seen;
    int iconAt = -1;
    for (int frame = 1; frame <= 200 && iconAt < 0; ++frame) {
        Frames(1);
        Engine::GameObject* countdown = find(GameScreens::Names::PROMO_CLOSE_TIMER);
        if (countdown && countdown->activeInHierarchy()) {
            const std::string text = countdown->GetComponent<Engine::Text>()->text();
            if (seen.empty() || seen.back() != text) seen.push_back(text);
        }
        Engine::GameObject* close = find(GameScreens::Names::PROMO_CLOSE);
        if (close && close->activeInHierarchy()) iconAt = frame;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_NEAR(iconAt, 150, 2) << "2.5 s at 60 frames a second";
}

TEST_F(CrossPromotionViews, ThePopupShowsItsStillImageOpensTheStoreLinkAndReportsTheAdWhenItGoes) {
    bool finished = false;
    std::vector<std::string> events;
    // Both events write to one list with their own prefix, so the final comparison checks their
    // order as well as that each came exactly once.
    ZDAds::Ads::AdEvents::CrossPromotionAdShown.Subscribe(this, [&](const std::string& l) { events.push_back("promo:" + l); });
    ZDAds::Ads::AdEvents::AdShown.Subscribe(this, [&](const std::string& l) { events.push_back("ad:" + l); });
    // Switched off first, so that finding it on afterwards can only be the popup's doing.
    Engine::Application::SetRunInBackground(false);
    CrossPromotionInterstitialPopup* popup = Popup(R"({"delayBeforeClose": 0})", [&] { finished = true; });
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Engine::Application::RunInBackground()) << "the popup keeps playing when the window loses focus";
    Engine::Application::SetRunInBackground(false);
    ASSERT_TRUE(VideoFramesUntil([&] { return popup->Player()->ShowsStillImage(); }));
    EXPECT_EQ(popup->AnalyticsLocation(), "collect");
    // The tap makes the popup go away, so its end is watched through a weak reference; the raw
    // pointer must not be used after that.
    Engine::WeakRef<CrossPromotionInterstitialPopup> ref(popup);
    popup->PressedAdd();
    EXPECT_TRUE(FramesUntil([&] { return !ref.IsAlive(); }));
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=promo"});
    EXPECT_TRUE(finished);
    EXPECT_EQ(events, (std::vector<std::string>{"promo:Interstitial", "ad:Interstitial"}));
    ZDAds::Ads::AdEvents::CrossPromotionAdShown.Unsubscribe(this);
    ZDAds::Ads::AdEvents::AdShown.Unsubscribe(this);
}

TEST_F(CrossPromotionViews, OnlyWebAndStoreLinksAreOpened) {
    Answer({{"loc-a", "Ambient", "{}"}}, {{"a1", "loc-a", "One", "", 0, "active", 3000, "still.png", "file:///etc/passwd"}});
    auto* object = Engine::Instantiate(Engine::Resources::Load(GameScreens::PROMO_AMBIENT_PATH));
    auto* player = object->GetComponent<CrossPromotion>();
    player->Initialize(Location("Ambient"), {});
    // Selects the location's current ad, which the loops below then change in place: one view and
    // one ad serve all five links.
    Location("Ambient")->UpdateAd();
    for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "--help"}) {
        Location("Ambient")->GetAd()->actionUrl = link;
        player->PressedAdd();
    }
    for (const char* link : {"https://play.example/app", "market://details?id=x"}) {
        Location("Ambient")->GetAd()->actionUrl = link;
        player->PressedAdd();
    }
    // Compares the whole list, so a refused link that reached the handler would fail here just as
    // a missing accepted one would.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://play.example/app", "market://details?id=x"}));
}

TEST_F(CrossPromotionViews, ABannerReportsExactlyOneOutcome) {
    // The second case names an image that SetUp puts no media in for, which drives the failure
    // report. Each case has its own location and ad ids, so the second doesn't meet the first
    // one's ad.
    const struct {
        const char* location;
        const char* image;
        int played, failed;
    } cases[] = {{"Banner", "still.png", 1, 0}, {"Banner2", "missing.png", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        Answer({{std::string("loc-") + c.location, c.location, "{}"}},
               {{std::string("ad-") + c.location, std::string("loc-") + c.location, "Banner", "", 0, "active", 500, c.image}});
        int played = 0, failed = 0;
        auto* object = Engine::Instantiate(Engine::Resources::Load(GameScreens::PROMO_BANNER_PATH));
        Engine::WeakRef<Engine::GameObject> ref(object);
        object->GetComponent<ZDCrossPromotion::UI::CrossPromotionBanner>()->Init(
            Location(c.location), [&] { ++played; }, [&] { ++failed; });
        EXPECT_TRUE(VideoFramesUntil([&] { return !ref.IsAlive(); }));
        // Half a second more after the banner is gone, so that a late second report would still be
        // counted.
        Frames(30);
        EXPECT_EQ(played, c.played);
        EXPECT_EQ(failed, c.failed);
    }
}

TEST_F(CrossPromotionViews, AMuteLocationPlaysWithoutAnAudioSource) {
    for (bool mute : {true, false}) {
        SCOPED_TRACE(mute ? "mute" : "with sound");
        if (!mute) {
            Restart();  // a location keeps the settings it was created with: the other kind in a new run
            Launch();
        }
        // The endless loop count keeps the clip playing while its player and audio source are
        // inspected.
        CrossPromotion* player = Ambient({{"a1", "loc-a", "Clip", "clip.mp4", -1}}, mute);
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(VideoFramesUntil([&] { return player->GetVideoPlayer() && player->GetVideoPlayer()->isPlaying(); }));
        EXPECT_EQ(player->GetAudioSource() != nullptr, !mute);
        EXPECT_EQ(player->GetVideoPlayer()->muted(), mute);
    }
}

// The advert events are checked with no frame in between, so the promotion has to react inside the
// send call. The video player is fetched again for each check, because the one at hand may change
// when the next video starts.
TEST_F(CrossPromotionViews, AnotherAdvertMutesAPlayingPromotionUntilItEnds) {
    CrossPromotion* player = Ambient({{"a1", "loc-a", "Clip", "clip.mp4", -1}}, /*mute*/ false);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(VideoFramesUntil([&] { return player->GetVideoPlayer() && player->GetVideoPlayer()->isPlaying(); }));
    ZDAds::Ads::AdEvents::SendAdStartedShowEvent();  // a rewarded video starts
    EXPECT_TRUE(player->GetVideoPlayer()->muted());
    EXPECT_EQ(player->GetAudioSource()->volume(), 0.f);
    // The next video of the loop starts muted too while the advert is still up.
    const int played = player->VideosPlayed();
    // The count must rise first, so that the mute is read on a video that began after the advert
    // did; the endless loop count makes sure there is one.
    ASSERT_TRUE(VideoFramesUntil([&] { return player->VideosPlayed() > played && player->GetVideoPlayer(); }));
    EXPECT_TRUE(player->GetVideoPlayer()->muted());
    ZDAds::Ads::AdEvents::SendAdShownEvent("reward");
    EXPECT_FALSE(player->GetVideoPlayer()->muted());
    ASSERT_NE(player->GetAudioSource(), nullptr);
    EXPECT_EQ(player->GetAudioSource()->volume(), 1.f);
}

}  // namespace
