/*
 * Runs a reward popup's buttons from the timed offer to the payout. Config starts OfferRoutine,
 * which lets ChooseOffer pick double or triple and then starts the wait for the collect button.
 * Presses meet in Press: collect pays there, a video pays later in OnVideoWatched, and both end in
 * Finish, which takes effect once. Finish also updates the stored pass-over count that ChooseOffer
 * reads the next time, so one popup's outcome shapes a later offer. The two subclasses at the end
 * supply the ad locations and the settings.
 */
#include "ui/EarningsButtons.h"

#include "ads/AdEvents.h"
#include "core/Umbrella.h"
#include "core/Zandor.h"
#include "core/ui/UIAnimator.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game_settings/GameSettings.h"
#include "gameplay/GameSounds.h"
#include "gameplay/SimpleBank.h"
#include "ui/AdLocations.h"
#include "core/Saturating.h"

namespace {

// Null when the settings are not there. The helpers below pass that null on, and the readers turn
// it into 0 or false.
std::shared_ptr<ZDGameSettings::GameplaySettings> Gameplay() {
    auto settings = Zandor::GetGameSettings();
    return settings ? settings->gameplaySettings : nullptr;
}

std::shared_ptr<ZDGameSettings::ObjectDestroyedSettings> ObjectDestroyedSettings() {
    auto gameplay = Gameplay();
    return gameplay ? gameplay->objectDestroyedSettings : nullptr;
}

std::shared_ptr<ZDGameSettings::OfflineUpgradeSettings> OfflineSettings() {
    auto gameplay = Gameplay();
    return gameplay ? gameplay->offlineEarningsUpgradeSettings : nullptr;
}

// The two popups' records name their reward-popup keys alike.
template <class Record>
int TripleAfter(const std::shared_ptr<Record>& record) {
    return record ? record->displayTripleAfterIgnoringDouble : 0;
}

template <class Record>
int CollectSeconds(const std::shared_ptr<Record>& record) {
    // Milliseconds to whole seconds, the rest dropped: 2500 gives 2, and 999 gives 0, which means
    // no wait.
    return record ? static_cast<int>(record->collectButtonDelay / 1000) : 0;
}

template <class Record>
bool ResetsCount(const std::shared_ptr<Record>& record) {
    return record && record->resetIgnoringDoubleCount;
}

void SetShown(ButtonConfig& button, bool shown) {
    if (auto* b = button.m_button.Get()) b->gameObject().SetActive(shown);
}

void PlayLook(ButtonConfig& button, const std::string& look) {
    if (auto* anim = button.m_anim.Get()) anim->PlayAnimation(look);
}

std::function<bool(const std::string&)>& AvailabilityForTests() {
    // An empty function means no override, and IsRewardVideoAvailable then asks the ads service.
    static std::function<bool(const std::string&)> s_available;
    return s_available;
}

}  // namespace

// The name is part of the key the pass-over count is stored under, so changing a string would
// orphan the counts already saved.
const char* EarningsButtons::TypeName(Type type) {
    return type == Type::OFFLINE_EARNINGS ? "OFFLINE_EARNINGS" : "OBJECT_DESTROYED";
}

bool EarningsButtons::IsRewardVideoAvailable(const std::string& location) {
    if (const auto& answer = AvailabilityForTests()) return answer(location);
    auto* ads = ZDCore::Umbrella::Instance().Ads();
    return ads != nullptr && ads->CanShowRewardAd(location);
}

void EarningsButtons::SetRewardVideoAvailabilityForTests(std::function<bool(const std::string&)> available) {
    AvailabilityForTests() = std::move(available);
}

int EarningsButtons::GetIgnoreCount(Type type) { return Zandor::GetInt(IGNORE_COUNT_KEY, 0, TypeName(type)); }

void EarningsButtons::SetButtons(ButtonConfig doubleButton, ButtonConfig tripleButton, ButtonConfig collectButton) {
    m_doubleButton = std::move(doubleButton);
    m_tripleButton = std::move(tripleButton);
    m_collectButton = std::move(collectButton);
}

void EarningsButtons::Config(int64_t amount, std::function<void(bool)> onClose) {
    m_amount = amount;
    m_closed = std::move(onClose);
    PlayLook(m_collectButton, BUTTON_OFF);
    // A second Config during the offer delay replaces the pending wait, so two offer routines
    // don't run side by side.
    if (m_offerRoutine) StopRoutine(m_offerRoutine);
    m_offerRoutine = StartRoutine(OfferRoutine());
}

Engine::Routine EarningsButtons::OfferRoutine() {
    SetShown(m_doubleButton, false);
    SetShown(m_tripleButton, false);
    // A zero delay means at once (the offline popup), not "next frame".
    if (const int delay = DoubleButtonDelayTime(); delay > 0) co_await Engine::WaitForSeconds(static_cast<float>(delay));
    ChooseOffer();
    // Started only after the offer is chosen, so the two delays add up: 1 s for the offer and 2 s
    // for collect put the collect button at about 3 s.
    m_collectButtonDelay = StartRoutine(CollectDelayRoutine());
}

Engine::Routine EarningsButtons::CollectDelayRoutine() {
    if (const int delay = CollectButtonDelayTime(); delay > 0) co_await Engine::WaitForSeconds(static_cast<float>(delay));
    PlayLook(m_collectButton, m_collectButton.m_defaultAnimName);
    // From here on the back button counts as a collect press; OnBackPressed ignores it before.
    m_collectShown = true;
}

void EarningsButtons::ChooseOffer() {
    const int ignored = GetIgnoreCount(GetEarningsType());
    // With a target of 3, counts 0, 1 and 2 offer the double and 3 offers the triple. A target of
    // 0, also the value without a settings record, offers the triple straight away.
    ShowVideoButton(ignored < GetIgnoreDoubleTarget() ? ButtonTypePressed::DOUBLE : ButtonTypePressed::TRIPLE);
}

void EarningsButtons::ShowVideoButton(ButtonTypePressed type) {
    // Kept even when no video is available, because OnRewardAdAvailability retries with this same
    // type.
    m_videoRewardTryingToShow = type;
    // No video to watch: no offer the player could take; it shows once one is available (OnRewardAdAvailability).
    m_offerShown = IsRewardVideoAvailable(GetAdLocationString(type));
    if (!m_offerShown) {
        SetShown(m_doubleButton, false);
        SetShown(m_tripleButton, false);
        return;
    }
    if (type == ButtonTypePressed::DOUBLE) {
        ShowButton(m_doubleButton, m_tripleButton, "Generic.DoubleButton");
    } else {
        ShowButton(m_tripleButton, m_doubleButton, "Generic.TripleButton");
    }
}

void EarningsButtons::ShowButton(ButtonConfig& shown, ButtonConfig& hidden, const char* textKey) {
    SetShown(shown, true);
    SetShown(hidden, false);
    PlayLook(shown, shown.m_defaultAnimName);
    PlayLook(hidden, BUTTON_OFF);
    if (auto* text = shown.m_text.Get()) text->SetText(Zandor::GetLocalisedText(textKey));
    if (auto* button = shown.m_button.Get()) button->SetInteractable(true);
}

void EarningsButtons::Awake() {
    ZDAds::Ads::AdEvents::RewardAdAvailability.Subscribe(this, [this](bool available) { OnRewardAdAvailability(available); });
}

// The event names no location, so ShowVideoButton asks again for the offer's own one. Nothing
// happens before an offer is chosen, after a video press or once finished, and a report of no
// availability leaves a visible offer alone.
void EarningsButtons::OnRewardAdAvailability(bool available) {
    if (available && !m_finished && m_videoRewardTryingToShow != ButtonTypePressed::NONE && !m_hasPressedVideoButton)
        ShowVideoButton(m_videoRewardTryingToShow);
}

void EarningsButtons::OnCollectPressed() {
    if (m_finished || m_hasPressedCollect) return;
    m_hasPressedCollect = true;
    Press(ButtonTypePressed::COLLECT);
}

void EarningsButtons::OnBackPressed() {
    if (m_collectShown) OnCollectPressed();
}

void EarningsButtons::OnDoublePressed() { PressVideo(ButtonTypePressed::DOUBLE); }

void EarningsButtons::OnTriplePressed() { PressVideo(ButtonTypePressed::TRIPLE); }

void EarningsButtons::PressVideo(ButtonTypePressed type) {
    if (m_finished) return;
    // Checked before the video press is spent, so a player who was offline can press again once
    // connected.
    if (!Engine::Application::InternetReachable()) {
        Zandor::ShowPopUpInfo(nullptr);
        return;
    }
    if (m_hasPressedVideoButton) return;
    m_hasPressedVideoButton = true;
    Press(type);
}

void EarningsButtons::Press(ButtonTypePressed type) {
    GameSounds::PlayOneShot(GameSounds::Role("Coin"), 1.f, GameSounds::CHANNEL_SFX, 1.f);
    // Must be set before the ad request: OnVideoWatched uses it as the multiplier, and the answer
    // may come synchronously. A collect after an unsuccessful video overwrites it, so Finish then
    // treats the round as a collect.
    m_rewardPressed = type;
    if (type == ButtonTypePressed::COLLECT) {
        SimpleBank::Instance()->AddMoney(m_amount);
        Finish();
        return;
    }
    // The triple offer's count restarts with the press; done before the request so that a video service
    // answering synchronously still ends with the count its finish step gives.
    if (type == ButtonTypePressed::TRIPLE) Zandor::SetInt(IGNORE_COUNT_KEY, 0, TypeName(GetEarningsType()));
    // The popup can be destroyed while the video runs; the weak reference then yields null and the
    // callback does nothing.
    Engine::WeakRef<EarningsButtons> self(this);
    Zandor::ShowRewardAd(GetAdLocationString(type), [self] {
        if (EarningsButtons* block = self.Get()) block->OnVideoWatched();
    });
}

void EarningsButtons::OnVideoWatched() {
    // Collect may have been pressed while the video was pending; that payout stands and the late
    // answer adds nothing.
    if (m_finished) return;
    // The whole reward at once, only for a watched video: nothing was paid at the press.
    m_amount = ZDCore::Utils::SaturatingMul(m_amount, static_cast<int64_t>(m_rewardPressed));
    SimpleBank::Instance()->AddMoney(m_amount);
    Finish();
}

void EarningsButtons::Finish() {
    if (m_finished) return;
    m_finished = true;
    const char* kind = TypeName(GetEarningsType());
    // A watched triple counts here too: Press set the count to 0, so it ends at 1 unless the reset
    // below clears it.
    if (m_rewardPressed != ButtonTypePressed::DOUBLE) Zandor::IncrementAndSetInt(IGNORE_COUNT_KEY, kind, 1);
    // Depends on the offer chosen, not on the button pressed, so collecting past a triple offer
    // also clears the count. It has to follow the increment, or the count would end at 1.
    if (m_videoRewardTryingToShow == ButtonTypePressed::TRIPLE && ResetDoubleIgnoreOnceDoubleIsSeen())
        Zandor::SetInt(IGNORE_COUNT_KEY, 0, kind);
    const bool videoWatched = m_rewardPressed != ButtonTypePressed::COLLECT;
    // Moved to a local first, so the callable stays alive while it runs even if it destroys this
    // block. No member is touched after the call for the same reason.
    if (auto closed = std::move(m_closed)) {
        m_closed = nullptr;
        closed(videoWatched);
    }
}

void EarningsButtons::OnDestroy() {
    // The subscribed lambda holds a plain this, so it must not outlive the block.
    ZDAds::Ads::AdEvents::RewardAdAvailability.Unsubscribe(this);
    StopAllRoutines();
}

// ---- the two kinds ----

std::string ObjectDestroyedEarningsButtons::GetAdLocationString(ButtonTypePressed type) const {
    switch (type) {
        case ButtonTypePressed::DOUBLE: return AdLocations::OBJECT_DESTROYED_DOUBLE;
        case ButtonTypePressed::TRIPLE: return AdLocations::OBJECT_DESTROYED_TRIPLE;
        // Collect and NONE have no video, hence no location.
        default: return "";
    }
}

// This kind and the offline one below differ only in the settings record and the ad locations they
// use; the shared templates do the reading, so a missing record behaves the same in both.
int ObjectDestroyedEarningsButtons::GetIgnoreDoubleTarget() const { return TripleAfter(ObjectDestroyedSettings()); }

int ObjectDestroyedEarningsButtons::CollectButtonDelayTime() const { return CollectSeconds(ObjectDestroyedSettings()); }

bool ObjectDestroyedEarningsButtons::ResetDoubleIgnoreOnceDoubleIsSeen() const { return ResetsCount(ObjectDestroyedSettings()); }

std::string OfflineEarningsEarningsButtons::GetAdLocationString(ButtonTypePressed type) const {
    switch (type) {
        case ButtonTypePressed::DOUBLE: return AdLocations::OFFLINE_EARNINGS_DOUBLE;
        case ButtonTypePressed::TRIPLE: return AdLocations::OFFLINE_EARNINGS_TRIPLE;
        default: return "";
    }
}

int OfflineEarningsEarningsButtons::GetIgnoreDoubleTarget() const { return TripleAfter(OfflineSettings()); }

int OfflineEarningsEarningsButtons::CollectButtonDelayTime() const { return CollectSeconds(OfflineSettings()); }

bool OfflineEarningsEarningsButtons::ResetDoubleIgnoreOnceDoubleIsSeen() const { return ResetsCount(OfflineSettings()); }
