// The rating prompt in the running game: it shows once, after the settings' number of plays, only when
// switched on and only for players who installed this version; the stars, the texts, the delayed feedback
// button, the store and feedback links, and the blocker that never outlives the popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SystemBuckets.h"
#include "core/Zandor.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Text.h"
#include "game_settings/GameSettings.h"
#include "rating/RatePopUp.h"
#include "tests/ui/ScreensFixture.h"

namespace BonkTest {
namespace {

using ZDRating::UI::RatePopUp;
namespace Names = GameScreens::Names;

// The helpers bring the prompt up through the recorded plays and the game's own request, never by
// creating it, so each test also passes through the rules that decide whether it may show.
class RatePopUpTest : public ScreensFixture {
protected:
    /// The game on its start screen, asking after `plays` plays.
    void Start(int plays = 2, bool enabled = true) {
        // A failed ASSERT returns only from the function it stands in, so each nested call is
        // wrapped to stop the caller as well.
        ASSERT_NO_FATAL_FAILURE(LoadGame([&](ZDGameSettings::GameSettings& s) {
            s.ratingsSettings->showAfterXGames = plays;
            s.ratingsSettings->androidEnabled = enabled;
        }));
        ASSERT_NO_FATAL_FAILURE(WaitForStartScreen());
    }
    /// One play ends: the game asks for the prompt.
    RatePopUp* PlayAndAsk() {
        // The play is recorded before the request so that it counts: with a setting of 2, the
        // first call asks at one play and the second at two.
        Zandor::RecordNewPlay();
        Zandor::ShowRaaeUs();
        Frames(2);
        return Engine::FindObjectOfType<RatePopUp>();
    }
    /// The prompt, shown and opened.
    RatePopUp* Prompt() {
        // The first result is dropped because Start's default of 2 plays lets only the second
        // request show the prompt.
        PlayAndAsk();
        RatePopUp* prompt = PlayAndAsk();
        Frames(20);
        return prompt;
    }
    /// The text of the prompt's widget `name`.
    static std::string Text(const char* name) {
        // The search stays under the prompt, so a widget of the same name on another screen can't
        // answer. A missing prompt, widget or text component gives an empty string.
        auto* prompt = Engine::FindObjectOfType<RatePopUp>();
        Engine::GameObject* o = prompt ? FindUnder(prompt->gameObject(), name) : nullptr;
        auto* t = o ? o->GetComponent<Engine::Text>() : nullptr;
        return t ? t->text() : "";
    }
    // Stars are numbered from 1. A star that can't be found counts as not filled.
    static bool Filled(int star) {
        Engine::GameObject* o = Find(std::string(Names::RATE_STAR) + std::to_string(star));
        return o && o->GetComponent<Engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName(RatePopUp::ANIM_FILLEDIN);
    }
};

TEST_F(RatePopUpTest, ShowsOnceAfterTheSettingsPlays) {
    ASSERT_NO_FATAL_FAILURE(Start(2));
    EXPECT_EQ(PlayAndAsk(), nullptr) << "one play: not yet";
    RatePopUp* prompt = PlayAndAsk();
    ASSERT_NE(prompt, nullptr) << "two plays: asked";
    // The flag is set by showing the prompt, before the player has answered anything.
    EXPECT_TRUE(Zandor::GetBool(ZDCore::BucketRating::RATING_SHOWN, false));
    Frames(20);
    EXPECT_EQ(Text("Title"), "Enjoying Bonkaroo?");
    EXPECT_EQ(Text("Body"), "Tap a star to rate the game.");
    EXPECT_EQ(Find(Names::RATE_ACTION), nullptr) << "no action before a choice";
    ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::RATE_NOT_NOW));
    // PlayAndAsk returns any prompt it finds, so one still closing would look like a second
    // showing.
    FramesUntil([] { return Engine::FindObjectOfType<RatePopUp>() == nullptr; }, 120);
    EXPECT_EQ(PlayAndAsk(), nullptr) << "never again";
}

TEST_F(RatePopUpTest, NeverForADisabledSettingOrAnUpdatedInstall) {
    for (const char* why : {"disabled", "updated"}) {
        SCOPED_TRACE(why);
        // With a threshold of 1 the first play is already enough, which leaves the condition under
        // test as the only thing holding the prompt back.
        ASSERT_NO_FATAL_FAILURE(Start(1, std::string(why) != "disabled"));
        if (std::string(why) == "updated") Zandor::SetString(ZDCore::BucketUseStats::ORIGINAL_INSTALL_VERSION, "0.9");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(PlayAndAsk(), nullptr);
        EXPECT_FALSE(Zandor::GetBool(ZDCore::BucketRating::RATING_SHOWN, false)) << "the flag stays unset";
        // The second round must not inherit the first one's stored plays and settings.
        NewRun();
        Engine::Preferences::DeleteAll();
    }
}

TEST_F(RatePopUpTest, ALowRatingFillsStarByStarAndOffersFeedbackLater) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RatePopUp* prompt = Prompt();
    ASSERT_NE(prompt, nullptr);
    ASSERT_NO_FATAL_FAILURE(TapWhenClickable(std::string(Names::RATE_STAR) + "3"));
    // The tap ran two frames (1/30 s): star 1 filled at once, star 2 at 0.1 s, star 3 at 0.2 s.
    EXPECT_TRUE(Filled(1));
    EXPECT_FALSE(Filled(2));
    // 2 + 6 frames are 0.13 s, between star 2 at 0.1 s and star 3 at 0.2 s; six more make 0.23 s.
    Frames(6);
    EXPECT_TRUE(Filled(2));
    EXPECT_FALSE(Filled(3));
    Frames(6);
    EXPECT_TRUE(Filled(3));
    EXPECT_FALSE(Filled(4));
    EXPECT_EQ(Text("Body"), "Sorry to hear that. Tell us what we can do better!");
    EXPECT_EQ(Find(Names::RATE_ACTION), nullptr);
    // The text changes with the tap, but a low rating counts as given only once its delayed button
    // appears.
    EXPECT_FALSE(prompt->IsRated());
    Frames(80);  // 1.5 s after the tap
    ASSERT_NE(Find(Names::RATE_ACTION), nullptr);
    EXPECT_EQ(Text("Label"), "Send feedback");
    EXPECT_TRUE(prompt->IsRated());
    EXPECT_EQ(prompt->GetRating(), 3);
    ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::RATE_ACTION));
    ASSERT_EQ(opened.size(), 1u);
    // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the body open.
    EXPECT_EQ(opened[0].rfind("mailto:feedback@veriruriridur.example?subject=Bonkaroo%20feedback&body=Tell%20us%20", 0), 0u)
        << opened[0];
    EXPECT_EQ(opened[0].find('+'), std::string::npos);
    EXPECT_TRUE(prompt->IsClosing());
    EXPECT_EQ(RatePopUp::EscapeURL("a+b c&d"), "a%2Bb%20c%26d") << "a written plus survives the mail client";
}

TEST_F(RatePopUpTest, AHighRatingWithinTheDelayWinsAndTheStoreVisitNeverLeavesTheBlockerUp) {
    for (bool pauseFollows : {true, false}) {
        SCOPED_TRACE(pauseFollows ? "the app pauses for the store" : "no pause (desktop)");
        ASSERT_NO_FATAL_FAILURE(Start());
        RatePopUp* prompt = Prompt();
        ASSERT_NE(prompt, nullptr);
        ASSERT_NO_FATAL_FAILURE(TapWhenClickable(std::string(Names::RATE_STAR) + "2"));
        // Half a second keeps the second tap inside the low rating's 1.5 s delay.
        Frames(30);
        ASSERT_NO_FATAL_FAILURE(TapWhenClickable(std::string(Names::RATE_STAR) + "5"));
        EXPECT_TRUE(prompt->IsRated());
        EXPECT_EQ(prompt->GetRating(), 5);
        EXPECT_EQ(Text("Label"), "Rate now");
        EXPECT_EQ(Text("Body"), "Thank you! Would you rate us on the store too?");
        // Two more seconds pass the moment when the first tap's feedback button would have
        // appeared.
        Frames(120);
        EXPECT_EQ(Text("Label"), "Rate now") << "the low rating's pending button was cancelled";
        ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::RATE_ACTION));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.veriruriridur.bonkaroo");
        EXPECT_NE(Find("LockInput"), nullptr) << "input blocked while the store opens";
        if (pauseFollows) {
            // Leaving and returning closes the prompt without waiting for the timeout.
            m_app->SetPaused(true);
            m_app->SetPaused(false);
            Frames(40);
        } else {
            Frames(60);
            EXPECT_NE(Engine::FindObjectOfType<RatePopUp>(), nullptr) << "waits a moment for the pause";
            // Added to the 60 frames above, this runs one second past the timeout, which leaves
            // time for the closing.
            Frames(static_cast<int>(RatePopUp::STORE_RETURN_TIMEOUT * 60));
        }
        EXPECT_EQ(Engine::FindObjectOfType<RatePopUp>(), nullptr) << "closed, blocker and all";
        EXPECT_TRUE(Clickable(Names::START_BUTTON)) << "the game takes taps again";
        // The next round again expects exactly one opened link, and a prompt that has not been
        // shown before.
        opened.clear();
        NewRun();
        Engine::Preferences::DeleteAll();  // a fresh install
    }
}

}  // namespace
}  // namespace BonkTest
