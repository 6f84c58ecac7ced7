/*
 * Decides whether the finisher is offered, shows its cooldown and launches the drop. Start reads
 * the settings, the play count and two stored keys into members; Update compares the clock with
 * those members, and a press ends in StartFinisher, directly in the tutorial or through a reward
 * video. StartFinisher writes the same two keys back for the next Start to read. SetWidgets has to
 * run before Start for the hand and blocker to be switched.
 */
#include "ui/FinisherButton.h"

#include <cstdio>

#include "core/TimeUtils.h"
#include "core/Umbrella.h"
#include "core/UseStatsManager.h"
#include "core/Zandor.h"
#include "core/ui/UIAnimator.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game_settings/GameSettings.h"
#include "gameplay/GameScreenManager.h"
#include "gameplay/GameplayEvents.h"
#include "ui/AdLocations.h"

namespace {

std::shared_ptr<ZDGameSettings::FinisherSettings> Settings() {
    auto settings = Zandor::GetGameSettings();
    return settings && settings->gameplaySettings ? settings->gameplaySettings->finisherSettings : nullptr;
}

int TotalPlays() {
    auto* core = ZDCore::Umbrella::Instance().Core();
    auto* stats = core ? core->GetUseStats() : nullptr;
    return stats ? stats->GetTotalNumberOfPlays() : 0;
}

void SetActive(const Engine::WeakRef<Engine::GameObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}

}  // namespace

void FinisherButton::SetWidgets(Engine::GameObject* blocker, Engine::GameObject* tutorialHand, Engine::Button* finisher,
                                Engine::Image* finisherTimeout, Engine::Text* time, Engine::GameObject* videoAd,
                                ZDCore::UIAnimator* anim) {
    m_blocker = blocker;
    m_tutorialHand = tutorialHand;
    m_finisher = finisher;
    m_finisherTimeout = finisherTimeout;
    m_time = time;
    m_videoAd = videoAd;
    m_anim = anim;
}

std::string FinisherButton::FormatCooldown(int64_t remainingMs) {
    // Truncates to whole seconds and takes zero or negative input as 0: 187,999 ms gives 187 s,
    // shown as "3m 07s", while 999 ms gives "00s".
    const int64_t totalSeconds = remainingMs > 0 ? remainingMs / 1000 : 0;
    // Whole minutes rather than the minutes within the hour: a cooldown above an hour still reads right.
    const long long minutes = static_cast<long long>(totalSeconds / 60);
    const int seconds = static_cast<int>(totalSeconds % 60);
    char buffer[48];
    if (minutes == 0) {
        std::snprintf(buffer, sizeof buffer, "%02ds", seconds);
    } else {
        std::snprintf(buffer, sizeof buffer, "%lldm %02ds", minutes, seconds);
    }
    return buffer;
}

void FinisherButton::Start() {
    auto settings = Settings();
    const int plays = TotalPlays();
    // Both play thresholds are inclusive: with a threshold of 5, four plays hide the button and
    // five show it.
    if (!settings || !settings->finisherEnabled || plays < settings->finisherAppearsAfterPlayerHasSmashed) {
        gameObject().SetActive(false);
        return;
    }
    m_cooldown = settings->finisherCooldown;
    if (!Zandor::GetBool(TUTORIAL_SEEN_KEY, false) && plays >= settings->finisherTutorialAppearsAfterPlayerHasSmashed) {
        m_tutorial = true;
        GameplayEvents::SendFinisherTutorialActiveEvent();
    }
    // A finisher never used has 0 here, so the time since use counts from the epoch and exceeds
    // ordinary cooldowns.
    m_buttonTimeout = Zandor::GetLong(TIMEOUT_KEY, 0);
    SetActive(m_tutorialHand, m_tutorial);
    SetActive(m_blocker, m_tutorial);
}

void FinisherButton::Update() {
    Engine::Button* button = m_finisher.Get();
    if (button == nullptr) return;
    const int64_t now = ZDCore::Utils::TimeUtils::GetEpochTimeMills();
    const int64_t sinceUse = now - m_buttonTimeout;
    if (m_tutorial || sinceUse > m_cooldown) {
        // The interactable flag doubles as the record of the look in force, so this block runs on
        // the change to available and not on every frame.
        if (!button->interactable()) {
            if (auto* anim = m_anim.Get()) anim->PlayAnimation(ANIM_AVAILABLE, {}, 0.f, true);
            button->SetInteractable(true);
            if (auto* fill = m_finisherTimeout.Get()) fill->SetFillAmount(0.f);
            if (auto* time = m_time.Get()) time->gameObject().SetActive(false);
            SetActive(m_videoAd, !m_tutorial);
        }
        return;
    }
    button->SetInteractable(false);
    // With a cooldown of 3,600,000 ms and 900,000 ms gone, the fill is 0.75 and the text below
    // reads "45m 00s".
    if (auto* fill = m_finisherTimeout.Get())
        fill->SetFillAmount(1.f - static_cast<float>(sinceUse) / static_cast<float>(m_cooldown));
    // This branch runs every frame while cooling down, so the animation is requested only if it is
    // not already current.
    if (auto* anim = m_anim.Get(); anim && anim->GetCurrentAnim() != ANIM_UNAVAILABLE) anim->PlayAnimation(ANIM_UNAVAILABLE);
    if (auto* time = m_time.Get()) {
        time->gameObject().SetActive(true);
        time->SetText(FormatCooldown(m_cooldown + m_buttonTimeout - now));
    }
}

void FinisherButton::OnFinisherPressed() {
    if (m_tutorial) {
        StartFinisher();
        return;
    }
    // The video can outlast the button, so the callback holds a weak reference and does nothing
    // once the button is gone.
    Engine::WeakRef<FinisherButton> self(this);
    Zandor::ShowRewardAd(AdLocations::REWARD_FINISHER, [self] {
        if (FinisherButton* finisher = self.Get()) finisher->StartFinisher();
    });
}

void FinisherButton::StartFinisher() {
    // The elbow drop is a drop too: the play gate holds it back offline as it holds the start button.
    if (!Zandor::CheckCanPlay()) return;
    GameScreenManager::ReplaceScreen(ScreenID::GAMEPLAY_SCREEN);
    GameplayEvents::SendFinisherPressedEvent();
    // Reached only past the gate: a refused start leaves the tutorial unseen and the cooldown
    // unstarted.
    Zandor::SetBool(TUTORIAL_SEEN_KEY, true);
    Zandor::SetLong(TIMEOUT_KEY, ZDCore::Utils::TimeUtils::GetEpochTimeMills());
    Zandor::Save();
}
