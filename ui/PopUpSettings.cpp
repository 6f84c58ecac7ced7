/*
 * Drives the settings popup on top of the Umbrella services, which hold the real sound and haptics
 * settings; the popup keeps only weak widget references and no copy of a value. Start reads the
 * services to set the looks, and each switch press reads the setting again, writes the opposite,
 * then reports, slides and clicks with that same new value. The mail and privacy buttons build a
 * link and pass it to the system opener.
 */
#include "ui/PopUpSettings.h"

#include "core/Umbrella.h"
#include "core/Zandor.h"
#include "core/ui/UIAnimator.h"
#include "core/ui/UISounds.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/web/Url.h"
#include "game_settings/GameSettings.h"

namespace {

const char* Status(bool on) { return on ? "on" : "off"; }

void SendToggled(const char* eventName, bool on) {
    if (auto* analytics = ZDCore::Umbrella::Instance().Analytics()) analytics->SendEvent(eventName, "status", std::string(Status(on)));
}

// A widget that is already gone is skipped. Start passes slide = false to show the resting look at
// once; a press passes true to play the change.
void Show(ZDCore::UIAnimator* look, bool on, bool slide) {
    if (look == nullptr) return;
    if (slide) {
        look->PlayAnimation(on ? PopUpSettings::SLIDE_ON : PopUpSettings::SLIDE_OFF);
    } else {
        look->PlayAnimation(on ? PopUpSettings::LOOK_ON : PopUpSettings::LOOK_OFF);
    }
}

void Click(bool positive) { ZDCore::UISounds::PlaySFX(positive ? ZDCore::UISound::ButtonPositive : ZDCore::UISound::ButtonNegative); }

}  // namespace

void PopUpSettings::SetWidgets(ZDCore::UIAnimator* soundToggle, ZDCore::UIAnimator* hapticToggle,
                               Engine::GameObject* hapticToggleGroup) {
    m_soundToggle = soundToggle;
    m_hapticToggle = hapticToggle;
    m_hapticToggleGroup = hapticToggleGroup;
}

void PopUpSettings::Start() {
    auto* audio = ZDCore::Umbrella::Instance().Audio();
    // Without an audio service the switch shows Off.
    Show(m_soundToggle.Get(), audio != nullptr && audio->SFXEnabled(), false);
    auto* haptics = ZDCore::Umbrella::Instance().Haptics();
    // True only when haptics is non-null, which is why GetEnabled below needs no check of its own.
    const bool supported = haptics != nullptr && haptics->GetSupported();
    if (Engine::GameObject* row = m_hapticToggleGroup.Get()) row->SetActive(supported);
    if (supported) Show(m_hapticToggle.Get(), haptics->GetEnabled(), false);
    Zandor::SendEvent("settings_pressed");
    Click(true);
}

void PopUpSettings::OnSoundTogglePressed() {
    auto* audio = ZDCore::Umbrella::Instance().Audio();
    // Without the service a press ends here, with no event, slide or sound.
    if (audio == nullptr) return;
    // With effects on, for example, on becomes false: the event says "off", SlideOff plays and the
    // click is ButtonNegative.
    const bool on = !audio->SFXEnabled();
    audio->SetSFXEnabled(on);
    SendToggled("sound_toggled", on);
    Show(m_soundToggle.Get(), on, true);
    Click(on);
}

void PopUpSettings::OnHapticTogglePressed() {
    auto* haptics = ZDCore::Umbrella::Instance().Haptics();
    if (haptics == nullptr) return;
    const bool on = !haptics->GetEnabled();
    haptics->SetEnabled(on);
    SendToggled("haptic_toggled", on);
    Show(m_hapticToggle.Get(), on, true);
    Click(on);
}

void PopUpSettings::OnClosePressed() {
    Close();
    Click(true);
}

std::string PopUpSettings::SupportMailLink(const std::string& playerId) {
    const std::string recipient = Zandor::GetLocalisedText("SettingsScreen.EmailRecipient");
    const std::string subject =
        Zandor::GetLocalisedText("SettingsScreen.EmailSubject", {Zandor::GetLocalisedText("Generic.GameName")});
    const std::string body = Zandor::GetLocalisedText("SettingsScreen.EmailBody", {playerId});
    return Engine::Url::MailTo(recipient, subject, body);
}

void PopUpSettings::OnEmailPressed() {
    // Checked first, so an offline press never builds or opens the mail link.
    if (!Engine::Application::InternetReachable()) {
        Zandor::ShowPopUpInfo({});
        Click(false);
        return;
    }
    Click(true);
    auto* server = ZDCore::Umbrella::Instance().Server();
    // A missing server does not stop the mail; only the player id is left out.
    Engine::Application::OpenURL(SupportMailLink(server ? server->GetPlayerID() : ""));
}

void PopUpSettings::OnPrivacyPolicyPressed() {
    const auto settings = Zandor::GetGameSettings();
    // The settings record and its gdpr part can each be absent, so both are tested before the link
    // is read.
    const std::string link = settings && settings->gdpr ? settings->gdpr->privacyPolicyLink : "";
    // Only a web page: the link comes from the remote document, and the system opener would also run
    // other schemes (files, programs).
    if (Engine::Url::IsWebUrl(link)) Engine::Application::OpenURL(link);
}
