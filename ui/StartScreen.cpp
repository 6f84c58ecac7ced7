/*
 * Introduces the current object on the start screen and starts the game. Start decides whether an
 * introduction is due; NewObject then hides the contents, runs a clapper board and raises the
 * new-object event. Two separate signals end the introduction: the board's animation callback
 * hides the boards, while CameraLerpedUp brings the contents back. The static s_init outlives a
 * single screen, so it marks the first opening per launch.
 */
#include "ui/StartScreen.h"

#include <string>

#include "core/Umbrella.h"
#include "core/Zandor.h"
#include "core/ui/UIAnimator.h"
#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "gameplay/GameScreenManager.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/ObjectManager.h"
#include "gameplay/Smashable.h"

namespace {

void ShowBoard(const Engine::WeakRef<ZDCore::UIAnimator>& board, bool shown) {
    if (auto* b = board.Get()) b->gameObject().SetActive(shown);
}

}  // namespace

StartScreen::StartScreen() : ZDCore::Screen(static_cast<int>(ScreenID::START_SCREEN)) {}

void StartScreen::SetClapperBoard(ZDCore::UIAnimator* board, Engine::Text* name, Engine::Text* level) {
    m_clapperBoard = board;
    m_clapperBoardText = name;
    m_clapperBoardLevel = level;
}

void StartScreen::SetClapperBoardGold(ZDCore::UIAnimator* board, Engine::Text* name, Engine::Text* level) {
    m_clapperBoardGold = board;
    m_clapperBoardTextGold = name;
    m_clapperBoardLevelGold = level;
}

void StartScreen::Awake() {
    ShowBoard(m_clapperBoard, false);
    ShowBoard(m_clapperBoardGold, false);
    GameplayEvents::CameraLerpedUp.Subscribe(this, [this] {
        if (auto* contents = m_contents.Get()) contents->SetActive(true);
    });
}

// The subscribed lambda holds a raw this, so it must be removed before the screen goes.
void StartScreen::OnDestroy() { GameplayEvents::CameraLerpedUp.Unsubscribe(this); }

void StartScreen::Start() {
    // A damaged object was introduced on an earlier visit and is skipped, except on the first
    // screen since launch. s_init is therefore set only after this test.
    if (Smashable::IsCurrentAtFullHealth() || !s_init) NewObject();
    s_init = true;
    if (auto* crossPromotion = ZDCore::Umbrella::Instance().CrossPromotion())
        crossPromotion->TryShowCrossPromotionAmbient(m_ambientContainer.Get());
}

void StartScreen::NewObject() {
    // Hidden before the event is sent: if a subscriber raised CameraLerpedUp at once, hiding
    // afterwards would leave the contents invisible.
    if (auto* contents = m_contents.Get()) contents->SetActive(false);
    ConfigureClapperBoard();
    GameplayEvents::SendNewObjectEvent();
}

void StartScreen::ConfigureClapperBoard() {
    const std::string name = Smashable::GetLocalisedNameOfSmashable();
    // Both boards get the name, though only one is shown below.
    if (auto* t = m_clapperBoardText.Get()) t->SetText(name);
    if (auto* t = m_clapperBoardTextGold.Get()) t->SetText(name);
    ObjectManager* objects = ObjectManager::Instance();
    const bool chest = objects->IsChestLevel();
    Engine::WeakRef<ZDCore::UIAnimator> board = chest ? m_clapperBoardGold : m_clapperBoard;
    if (chest) {
        if (auto* t = m_clapperBoardLevelGold.Get()) t->SetText(Zandor::GetLocalisedText("ClapperBoard.Bonus"));
    } else if (auto* t = m_clapperBoardLevel.Get()) {
        // The index counts from 0, so index 0 reads as level 1; it is the unlooped index.
        t->SetText(Zandor::GetLocalisedText("ClapperBoard.Level", {std::to_string(objects->GetUnLoopedSmashIndex() + 1)}));
    }
    ShowBoard(board, true);
    // The intro may finish after this screen is destroyed, so the callback checks a weak
    // reference.
    Engine::WeakRef<StartScreen> self(this);
    if (auto* b = board.Get()) {
        b->PlayAnimation(CLAPPER_INTRO, [self] {
            if (auto* screen = self.Get()) screen->FinishedClapperBoard();
        });
    }
}

void StartScreen::FinishedClapperBoard() {
    ShowBoard(m_clapperBoard, false);
    ShowBoard(m_clapperBoardGold, false);
}

void StartScreen::StartGame() {
    if (!Zandor::CheckCanPlay()) return;
    // Subscribers hear of the start before this screen is replaced.
    GameplayEvents::SendGameStartedEvent();
    GameScreenManager::ReplaceScreen(ScreenID::GAMEPLAY_SCREEN);
}
