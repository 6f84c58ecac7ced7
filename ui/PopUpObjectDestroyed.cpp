/*
 * Presents a drop's earnings and leads back to the start screen. Configure, called once the popup
 * is open, stores the amount, wires the earnings buttons and starts the intro. The buttons later
 * report through OnClose, which reaches ClosePopUp directly or by way of an interstitial, and
 * ClosePopUp restarts the loop. m_amountToGive and m_restarted carry the state between these
 * steps.
 */
#include "ui/PopUpObjectDestroyed.h"

#include <string>

#include "core/Zandor.h"
#include "core/ui/UIAnimator.h"
#include "engine/Random.h"
#include "engine/ui/Text.h"
#include "gameplay/GameScreenManager.h"
#include "gameplay/ObjectManager.h"
#include "ui/Celebration.h"
#include "gameplay/GameSounds.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/MoneyHelper.h"
#include "ui/EarningsButtons.h"
#include "ui/AdLocations.h"
#include "ui/InterstitialManager.h"

PopUpObjectDestroyed::PopUpObjectDestroyed() {
    ExposeAnimationEvent("AnimEventDoubleMoney", [this] { AnimEventDoubleMoney(); });
}

void PopUpObjectDestroyed::SetWidgets(ObjectDestroyedEarningsButtons* earningsButtons, Engine::Text* amountText,
                                      Engine::Text* goodHitHeader, ZDCore::UIAnimator* anim) {
    m_earningsButtons = earningsButtons;
    m_amountText = amountText;
    m_goodHitHeader = goodHitHeader;
    m_anim = anim;
}

void PopUpObjectDestroyed::Configure(int64_t amount, bool objectDestroyed) {
    if (!objectDestroyed) {
        // The upper bound of Range is exclusive, so the key's suffix runs from 0 to 4.
        if (auto* header = m_goodHitHeader.Get())
            header->SetText(Zandor::GetLocalisedText("ObjectDestroyed.ObjectHit_" + std::to_string(Engine::Random::Range(0, 5))));
    }
    if (auto* text = m_amountText.Get()) text->SetText(MoneyHelper::Format(amount));
    m_amountToGive = amount;
    if (auto* buttons = m_earningsButtons.Get()) {
        Engine::WeakRef<PopUpObjectDestroyed> self(this);
        buttons->Config(amount, [self](bool seen) {
            if (auto* popup = self.Get()) popup->OnClose(seen);
        });
    }
    // Played after the amount and buttons are set, since a clip can fire AnimEventDoubleMoney,
    // which works on both.
    if (auto* anim = m_anim.Get()) anim->PlayAnimation(objectDestroyed ? INTRO_DESTROYED : INTRO_GOOD_HIT);
    if (Celebration* celebration = m_celebration.Get(); celebration && objectDestroyed)
        celebration->Play(Zandor::GetLocalisedText(ObjectManager::Instance()->GetSmashableNameKey()));
}

void PopUpObjectDestroyed::SetCelebration(Celebration* celebration) { m_celebration = celebration; }

void PopUpObjectDestroyed::Start() {
    GameSounds::PlayOneShot(GameSounds::Role("WinSFX"), 1.f, GameSounds::CHANNEL_SFX, 1.f);
}

void PopUpObjectDestroyed::AnimEventDoubleMoney() {
    // Each event doubles the current amount again: 250 becomes 500, then 1000. The text and
    // buttons must follow, or the shown and paid sums would differ.
    m_amountToGive *= 2;
    if (auto* text = m_amountText.Get()) text->SetText(MoneyHelper::Format(m_amountToGive));
    if (auto* buttons = m_earningsButtons.Get()) buttons->UpdateAmount(m_amountToGive);
}

void PopUpObjectDestroyed::OnClose(bool rewardAdSeen) {
    if (rewardAdSeen) {
        ClosePopUp();
        return;
    }
    Engine::WeakRef<PopUpObjectDestroyed> self(this);
    // If the popup is gone by the time the interstitial ends, the callback does nothing.
    InterstitialManager::Instance()->TryShowAd(AdLocations::COLLECT, [self] {
        if (auto* popup = self.Get()) popup->ClosePopUp();
    });
}

void PopUpObjectDestroyed::ClosePopUp() {
    if (m_restarted) return;  // the loop restarts once per popup
    // Set before the event goes out, so a handler that leads back here returns at once.
    m_restarted = true;
    GameplayEvents::SendRestartGameEvent();
    GameScreenManager::ReplaceScreen(ScreenID::START_SCREEN);
    Zandor::Save();
    Close();
}

void PopUpObjectDestroyed::OnBackButtonPress() {
    if (auto* buttons = m_earningsButtons.Get()) buttons->OnBackPressed();
}
