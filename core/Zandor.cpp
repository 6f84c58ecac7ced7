/*
 * Static entry points that let game code use the kit's services without holding any of them. Each
 * call that needs a service fetches it from Umbrella at that moment and tests it for null, so
 * nothing is cached here and a service may be absent. Without its service a command does nothing
 * and a query returns a neutral fallback, such as the caller's default. The rewarded-ad call is
 * the one with logic of its own: it checks the connection and the ad's availability, and answers
 * problems with the info popup.
 */
#include "core/Zandor.h"

#include <exception>

#include "core/Debugger.h"
#include "core/UseStatsManager.h"
#include "engine/Application.h"

using ZDCore::Umbrella;
using ZDAds::Ads::VideoResult;

// Without an ads service the choice is dropped, not remembered for later.
void Zandor::EnableBannerAds(bool enabled) {
    if (auto* ads = Umbrella::Instance().Ads()) ads->SetBannerAdsEnabled(enabled);
}

void Zandor::ShowRewardAd(const std::string& location, std::function<void()> success, std::function<void()> fail) {
    const bool reachable = Engine::Application::InternetReachable();
    auto* ads = Umbrella::Instance().Ads();
    // A missing ads service counts as having no ad, so the last branch below can use the pointer
    // without another test.
    const bool canShow = ads && ads->CanShowRewardAd(location);
    // The connection is tested first, so an offline player gets the popup's default text rather
    // than the message that there is no ad.
    if (!reachable) {
        ShowPopUpInfo(nullptr);
    } else if (!canShow) {
        ShowPopUpInfo(nullptr, GetLocalisedText(NO_AD_TO_SHOW_KEY));
    } else {
        // The lambda owns the success callback, because the result can arrive after this function
        // has returned. Only a finished video calls it.
        ads->ShowRewardAd(location, [success = std::move(success)](VideoResult result) {
            switch (result) {
                case VideoResult::Finished:
                    if (success) success();
                    break;
                // Covers a connection lost after the check above had passed.
                case VideoResult::FailedNoInternet:
                    ShowPopUpInfo(nullptr);
                    break;
                case VideoResult::Failed:
                case VideoResult::Skipped:
                    break;
            }
        });
    }
    if (fail) {
        try {
            fail();
        } catch (const std::exception& ex) {
            ZDCore::Debugger::Error(std::string("ShowRewardAd: the fail callback threw: ") + ex.what(), ZDCore::Subsystem::Ads);
        } catch (...) {
            ZDCore::Debugger::Error("ShowRewardAd: the fail callback threw", ZDCore::Subsystem::Ads);
        }
    }
}

// Without an ads service the finished callback is dropped uncalled, so the caller must not rely on
// it alone to continue.
void Zandor::ShowInterstitialAd(const std::string& location, std::function<void()> finished) {
    if (auto* ads = Umbrella::Instance().Ads()) ads->ShowInterstitialAd(location, std::move(finished));
}

// Returns null without the settings service, so test the result before use.
std::shared_ptr<ZDGameSettings::GameSettings> Zandor::GetGameSettings() {
    auto* settings = Umbrella::Instance().GameSettings();
    return settings ? settings->GetGameSettings() : nullptr;
}

// Without a core nothing can block play: the answer is true and the close callback is never
// called.
bool Zandor::CheckCanPlay(std::function<void()> closeCallback) {
    auto* core = Umbrella::Instance().Core();
    return core ? core->CheckForConnectionToPlay(std::move(closeCallback)) : true;
}

// A missing core reads as not being in airplane mode, in line with CheckCanPlay letting the player
// go on.
bool Zandor::IsInAirplaneMode() {
    auto* core = Umbrella::Instance().Core();
    return core && core->IsAirplaneMode();
}

// Without a localisation service the result is empty, not the key, so a missing text shows as
// blank.
std::string Zandor::GetLocalisedText(const std::string& key) {
    auto* localisation = Umbrella::Instance().Localisation();
    return localisation ? localisation->GetLocalisedString(key) : std::string();
}

// The text is looked up first and the arguments are filled in afterwards; without a localisation
// service the format is therefore empty.
std::string Zandor::GetLocalisedText(const std::string& key, const std::vector<std::string>& formatting) {
    return FormatComposite(GetLocalisedText(key), formatting);
}

// Falls back to a comma, so numbers can be grouped before the localisation service exists.
std::string Zandor::GetNumberGroupSeparator() {
    auto* localisation = Umbrella::Instance().Localisation();
    return localisation ? localisation->GetNumberGroupSeparator() : std::string(",");
}

// A static helper of the access type, so it works without a localisation service.
std::string Zandor::FormatComposite(const std::string& format, const std::vector<std::string>& arguments) {
    return Umbrella::LocalisationAccess::FormatComposite(format, arguments);
}

void Zandor::SendEvent(const std::string& eventName) {
    if (auto* analytics = Umbrella::Instance().Analytics()) analytics->SendEvent(eventName);
}

// Arguments are passed on by position, and force and looping are both bool: swapping them would
// still compile. Without an audio service the callback is dropped uncalled.
void Zandor::PlaySFX(const ZDAudio::AudioClipReference& clipRef, uint64_t delay, bool force, bool looping,
                     std::function<void()> callback, int channel, float pitch) {
    if (auto* audio = Umbrella::Instance().Audio())
        audio->PlaySFX(clipRef, delay, force, looping, std::move(callback), channel, pitch);
}

void Zandor::PlayMusic(const ZDAudio::AudioClipReference& clipRef, uint64_t delay, bool force, bool looping,
                       std::function<void()> callback, int channel, float pitch) {
    if (auto* audio = Umbrella::Instance().Audio())
        audio->PlayMusic(clipRef, delay, force, looping, std::move(callback), channel, pitch);
}

void Zandor::PlayOneShotSFX(const ZDAudio::AudioClipReference& clip, float volume, int channel, float pitch) {
    if (auto* audio = Umbrella::Instance().Audio()) audio->PlayOneShotSFX(clip, volume, channel, pitch);
}

void Zandor::TriggerHaptics(ZDHaptics::HapticType type) {
    if (auto* haptics = Umbrella::Instance().Haptics()) haptics->Trigger(type);
}

// Both the core and its statistics are tested, as either can be missing. In that case the play is
// not counted at all, not even for this boot.
void Zandor::RecordNewPlay() {
    auto* core = Umbrella::Instance().Core();
    if (ZDCore::UseStatsManager* stats = core ? core->GetUseStats() : nullptr) stats->RecordANewPlay();
}

void Zandor::ShowRaaeUs() {
    if (auto* rating = Umbrella::Instance().Rating()) rating->TryShwwRattngPopUp();
}

// The callback may be empty; the ad code above passes nullptr and, when offline, leaves the body
// text to its default.
void Zandor::ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText) {
    if (auto* core = Umbrella::Instance().Core()) core->ShowPopUpInfo(std::move(closedCallback), overrideBodyText);
}

// The setters below do not call this themselves, so call it after a group of changes that should
// be saved together.
void Zandor::Save() {
    if (auto* core = Umbrella::Instance().Core()) core->SaveBucketData();
}

// The getters from here on share one rule: without a core the caller's default comes back, which
// looks the same as a value that was never stored.
int Zandor::GetInt(std::string_view key, int def, std::string_view sub) {
    auto* core = Umbrella::Instance().Core();
    return core ? core->GetInt(key, def, sub) : def;
}
float Zandor::GetFloat(std::string_view key, float def, std::string_view sub) {
    auto* core = Umbrella::Instance().Core();
    return core ? core->GetFloat(key, def, sub) : def;
}
bool Zandor::GetBool(std::string_view key, bool def, std::string_view sub) {
    auto* core = Umbrella::Instance().Core();
    return core ? core->GetBool(key, def, sub) : def;
}
int64_t Zandor::GetLong(std::string_view key, int64_t def, std::string_view sub) {
    auto* core = Umbrella::Instance().Core();
    return core ? core->GetLong(key, def, sub) : def;
}
// The default is copied into a new string, so the result does not depend on the caller's buffer.
std::string Zandor::GetString(std::string_view key, std::string_view def, std::string_view sub) {
    auto* core = Umbrella::Instance().Core();
    return core ? core->GetString(key, def, sub) : std::string(def);
}
// The setters return nothing, so a value dropped for lack of a core goes unnoticed; a later read
// then gives the default.
void Zandor::SetInt(std::string_view key, int value, std::string_view sub) {
    if (auto* core = Umbrella::Instance().Core()) core->SetInt(key, value, sub);
}
void Zandor::SetFloat(std::string_view key, float value, std::string_view sub) {
    if (auto* core = Umbrella::Instance().Core()) core->SetFloat(key, value, sub);
}
void Zandor::SetBool(std::string_view key, bool value, std::string_view sub) {
    if (auto* core = Umbrella::Instance().Core()) core->SetBool(key, value, sub);
}
void Zandor::SetLong(std::string_view key, int64_t value, std::string_view sub) {
    if (auto* core = Umbrella::Instance().Core()) core->SetLong(key, value, sub);
}
void Zandor::SetString(std::string_view key, std::string_view value, std::string_view sub) {
    if (auto* core = Umbrella::Instance().Core()) core->SetString(key, value, sub);
}
// Here the sub key comes before the number, unlike in SetInt. Without a core the result is what
// counting from 0 would give, but nothing is kept: two calls with an increment of 3 return 3 both
// times, not 3 and then 6.
int Zandor::IncrementAndSetInt(std::string_view key, std::string_view sub, int increment) {
    auto* core = Umbrella::Instance().Core();
    return core ? core->IncrementAndSetInt(key, sub, increment) : increment;
}
