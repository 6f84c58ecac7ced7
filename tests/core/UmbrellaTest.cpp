// The locator and the facade: which slots keep their first access object, what an access object answers
// with its service absent or destroyed, and the facade before any start-up (defaults, no crash).
#include "core/Umbrella.h"

#include <gtest/gtest.h>

#include "core/DeviceSettingsManager.h"
#include "core/Zandor.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "tests/core/KitFixture.h"

using ZDCore::Umbrella;

namespace {

// Exercises the `Umbrella` locator and the static `Zandor` facade with most services passed as
// null. The fixture empties the singleton before and after each of its tests, so no access object
// leaks from one test into the next. A test fills the slots it needs through the Initialise calls,
// then reads them back and checks either the object's address or the defaults it answers. The
// formatting test at the end needs no locator state, so it runs without the fixture.
class UmbrellaTest : public BonkTest::KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        Umbrella::Instance().Clear();
    }
    void TearDown() override {
        Umbrella::Instance().Clear();
        KitFixture::TearDown();
    }
};

TEST_F(UmbrellaTest, SomeSlotsKeepTheirFirstAccessObjectOthersAreReplaced) {
    Umbrella& u = Umbrella::Instance();
    // Fills the same eight slots on each call. The second call is the one under test: it shows
    // which slots ignore a repeated initialisation and which take a new object.
    auto initialiseAll = [&u] {
        u.InitialiseCoreUmbrella(nullptr, nullptr, {}, nullptr, nullptr, nullptr);
        u.InitialiseAnalyticsUmbrella(nullptr);
        u.InitialiseLocalisationUmbrella(nullptr);
        u.InitialiseRatingUmbrella(nullptr);
        u.InitialiseAudioUmbrella(nullptr);
        u.InitialiseMarketUmbrella(nullptr);
        u.InitialiseServerUmbrella(nullptr, nullptr);
        u.InitialiseCrossPromotionUmbrella(nullptr, nullptr);
    };
    initialiseAll();
    // Held as plain addresses because they are only compared. The pointers in `replaced` must not
    // be dereferenced after the second `initialiseAll()`, which frees the objects they pointed to.
    const void* kept[] = {u.Core(), u.Analytics(), u.Localisation(), u.Rating()};
    const void* replaced[] = {u.Audio(), u.Market(), u.Server(), u.CrossPromotion()};
    initialiseAll();
    const void* keptAfter[] = {u.Core(), u.Analytics(), u.Localisation(), u.Rating()};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kept[i], keptAfter[i]) << i;
    // a fresh object is allocated before the old one is freed, so the addresses differ
    EXPECT_NE(replaced[0], u.Audio());
    EXPECT_NE(replaced[1], u.Market());
    EXPECT_NE(replaced[2], u.Server());
    EXPECT_NE(replaced[3], u.CrossPromotion());
}

TEST_F(UmbrellaTest, AccessObjectsWithoutTheirServiceAnswerDefaults) {
    Umbrella& u = Umbrella::Instance();
    u.InitialiseCoreUmbrella(nullptr, nullptr, {}, nullptr, nullptr, nullptr);
    u.InitialiseAdsUmbrella({});
    u.InitialiseGameSettingsUmbrella(nullptr);
    u.InitialiseServerUmbrella(nullptr, nullptr);
    auto* core = u.Core();
    // With no save data behind it, a getter hands back the caller's own default, so 5 in gives 5
    // out.
    EXPECT_EQ(core->GetInt("ads_watched", 5), 5);
    EXPECT_EQ(core->GetString("vendor_id", "none"), "none");
    EXPECT_EQ(core->GetLong("time_bank", -3), -3);
    EXPECT_TRUE(core->GetList<int>("chest_levels_played").empty());
    EXPECT_EQ(core->IncrementAndSetInt("num_drops", "", 4), 4);
    EXPECT_EQ(core->GetInt("num_drops", 0), 0);  // nothing stored
    // Defaults are not uniformly zero or false: this call answers -1, and the connection check
    // below answers true.
    EXPECT_EQ(core->CreateLocalPushNotification(1000, "t", "b", "k"), -1);
    EXPECT_TRUE(core->CheckForConnectionToPlay({}));
    EXPECT_FALSE(core->IsAirplaneMode());
    EXPECT_EQ(core->DeviceGetLanguageCode(), "");
    EXPECT_EQ(core->GetCanvas(), nullptr);
    EXPECT_FALSE(u.Ads()->CanShowRewardAd("x"));
    EXPECT_FALSE(u.Ads()->IsAdShowing());
    EXPECT_EQ(u.GameSettings()->GetGameSettings(), nullptr);
    EXPECT_FALSE(u.Server()->GetHasAuthPlayer());
    EXPECT_EQ(u.Server()->GetPlayerID(), "");
}

TEST_F(UmbrellaTest, ADestroyedDeviceSettingsComponentCountsAsAbsent) {
    Engine::App app;
    Engine::GameObject* o = Engine::GameObject::Create("DeviceSettingsManager");
    auto* device = o->AddComponent<ZDCore::DeviceSettingsManager>();
    // The slot is not initialised again after the destroy, so the null answer further down must
    // come from the access object noticing that its component is gone.
    Umbrella::Instance().InitialiseCoreUmbrella(nullptr, nullptr, device, nullptr, nullptr, nullptr);
    EXPECT_FALSE(Umbrella::Instance().Core()->DeviceGetRegion().empty());
    Engine::Destroy(o);
    // The test looks only after a frame has run past Destroy; it does not settle what is answered
    // between the two calls.
    app.Frame(1.f / 60.f);
    EXPECT_EQ(Umbrella::Instance().Core()->GetDeviceSettingsManager(), nullptr);
    EXPECT_EQ(Umbrella::Instance().Core()->DeviceGetRegion(), "");
}

TEST_F(UmbrellaTest, TheFacadeBeforeStartUpAnswersDefaults) {
    EXPECT_EQ(Zandor::GetInt("level", 1, "HEIGHT"), 1);
    EXPECT_EQ(Zandor::IncrementAndSetInt("num_drops", "", 0), 0);
    EXPECT_TRUE(Zandor::CheckCanPlay());
    EXPECT_FALSE(Zandor::IsInAirplaneMode());
    EXPECT_EQ(Zandor::GetLocalisedText("Generic.Ok"), "");
    EXPECT_EQ(Zandor::GetGameSettings(), nullptr);
    // These four calls have no result to check. The test passes if they return without a service
    // to act on.
    Zandor::Save();
    Zandor::SendEvent("game_start");
    Zandor::TriggerHaptics(ZDHaptics::HapticType::LIGHT);
    Zandor::RecordNewPlay();
    int fails = 0;
    // With no ads available the failure callback runs before ShowRewardAd returns, and exactly
    // once; the null success callback is accepted.
    Zandor::ShowRewardAd("x", nullptr, [&] { ++fails; });
    EXPECT_EQ(fails, 1);
}

TEST(ZandorFormatTest, CompositeFormatting) {
    struct Case {
        const char* format;
        std::vector<std::string> args;
        const char* out;
    };
    // An index may repeat or come out of order: "{1}{0}{1}" with a, b gives "bab". Doubled braces
    // turn into literal ones, so "{{0}}" prints "{0}" and takes no argument. Anything that cannot
    // be resolved, such as index 2 with one argument, an unclosed brace or a non-numeric name,
    // stays in the text unchanged.
    for (const Case& c : {Case{"Earn {0} in {1}s", {"$5", "30"}, "Earn $5 in 30s"},
                          Case{"{1}{0}{1}", {"a", "b"}, "bab"}, Case{"{{0}} is {0}", {"x"}, "{0} is x"},
                          Case{"no args", {}, "no args"}, Case{"missing {2}", {"a"}, "missing {2}"},
                          Case{"open {0", {"a"}, "open {0"}, Case{"stray } brace", {}, "stray } brace"},
                          Case{"{x}", {"a"}, "{x}"}}) {
        EXPECT_EQ(Zandor::FormatComposite(c.format, c.args), c.out) << c.format;
    }
}

}  // namespace
