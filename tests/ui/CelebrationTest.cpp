// The cheer of a destroyed object in the game's main scene: the object-destroyed popup names the next
// object and throws confetti that fly and then settle out of sight; a hit that leaves the object standing
// gets neither.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Celebration.h"
#include "ui/PopUpObjectDestroyed.h"

namespace BonkTest {
namespace {

class CelebrationTest : public ScreensFixture {
protected:
    void DropUntilThePopUp() {
        WaitForStartScreen();
        TapWhenClickable(GameScreens::Names::START_BUTTON);
        ASSERT_LE(FramesUntil([] { return Engine::FindObjectOfType<PopUpObjectDestroyed>() != nullptr; }, 1800), 1800);
        Frames(1);
    }
    static int PiecesShown() {
        Engine::GameObject* confetti = Find(GameScreens::Names::CONFETTI);
        int shown = 0;
        if (confetti)
            for (Engine::Transform* piece : confetti->transform().children()) shown += piece->gameObject().activeSelf();
        return shown;
    }
};

TEST_F(CelebrationTest, ADestroyedObjectsPopUpNamesTheNextObjectAndThrowsConfettiThatSettle) {
    LoadGame([](ZDGameSettings::GameSettings& s) {
        for (auto& entry : *s.smashableSettings->smashables)
            if (entry->order == 1) entry->health = 1;  // the crate falls to the first hit
    });
    DropUntilThePopUp();
    Engine::GameObject* next = Find(GameScreens::Names::NEXT_OBJECT);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetComponent<Engine::Text>()->text(), "Next: Barrel");
    EXPECT_EQ(PiecesShown(), Celebration::CONFETTI_PIECES);
    auto* piece = Find(GameScreens::Names::CONFETTI)->transform().children().front();
    const Engine::Vector2 early = dynamic_cast<Engine::RectTransform*>(piece)->anchoredPosition();
    Frames(20);
    EXPECT_GT((dynamic_cast<Engine::RectTransform*>(piece)->anchoredPosition() - early).magnitude(), 50.f) << "flying";
    Frames(Celebration::LIFE_FRAMES);
    EXPECT_EQ(PiecesShown(), 0) << "settled out of sight";
}

TEST_F(CelebrationTest, AHitThatLeavesTheObjectStandingHasNoCheer) {
    LoadGame();
    DropUntilThePopUp();
    EXPECT_EQ(Find(GameScreens::Names::NEXT_OBJECT), nullptr);
    EXPECT_EQ(PiecesShown(), 0);
}

}  // namespace
}  // namespace BonkTest
