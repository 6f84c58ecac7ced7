/*
 * Decides whether the player may be tracked, asks for consent where it is needed, and passes the
 * result to the adverts and usage analytics. Two answers are stored with their times: the popup's
 * under the text version and the device's tracking switch under DEVICE_CONSENT. Initialise works
 * out the region, asks for the switch, loads the texts and may show the popup; later changes end
 * in UpdateConsent. Once settings and the player's backend record are both there, UpdateRecord
 * compares times and sends or adopts the newer answer.
 */
#include "gdpr/GDPRManager.h"

#include <algorithm>
#include <cctype>

#include "ads/AdsManager.h"
#include "core/Debugger.h"
#include "core/RoutineHost.h"
#include "core/SystemBuckets.h"
#include "core/TimeUtils.h"
#include "core/Umbrella.h"
#include "core/Zandor.h"
#include "core/ui/PopUpBase.h"
#include "engine/Application.h"
#include "engine/Routine.h"
#include "engine/UsageAnalytics.h"
#include "game_settings/GameSettings.h"
#include "game_settings/GameSettingsEvents.h"
#include "gdpr/PopUpGDPR.h"
#include "server/GDPRServer.h"

namespace ZDGDPR::GDPR {

using ZDCore::BucketGDPR;
using ZDServer::Requests::GDPRConsentRecord;

namespace {

std::shared_ptr<const ZDGameSettings::GDPR> GdprSettings() {
    const auto settings = Zandor::GetGameSettings();
    return settings ? settings->gdpr : nullptr;
}

// `answered`: the player's answer and the device's tracking switch were both known when `canTrack` was
// worked out, so the networks held for it may start.
Engine::Routine PushAdsConsent(Engine::WeakRef<ZDAds::Ads::AdsManager> ads, bool canTrack, bool answered) {
    // The adverts manager may be gone after the wait, hence the weak reference. Consent is set
    // before ConsentKnown so that networks released by it already have the value.
    co_await Engine::WaitForSecondsRealtime(GDPRManager::ADS_CONSENT_DELAY_SECONDS);
    if (auto* manager = ads.Get()) {
        manager->SetConsent(canTrack);
        if (answered) manager->ConsentKnown();
    }
}

Engine::Routine AnswerTrackingNextFrame(GDPRManager* manager, std::shared_ptr<bool> alive) {
    co_await Engine::NextFrame();
    // manager is a raw pointer, so the shared flag is read first; the destructor clears it.
    if (*alive) manager->GotAdvertisingIdentifier("", Engine::Application::AdvertisingTrackingEnabled(), "");
}

}  // namespace

GDPRManager::GDPRManager() = default;

GDPRManager::~GDPRManager() {
    *m_alive = false;
    ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(this);
}

void GDPRManager::SetAdsManager(ZDAds::Ads::AdsManager* adsManager) { m_adsManager = adsManager; }

// The region comes first because CanTrack and HasAnsweredGDPR read it. The tracking answer arrives
// a frame later, so the consent pushed from SetGDPRData counts as unanswered and does not release
// the networks held at the end.
void GDPRManager::Initialise(IDelegate* del) {
    m_delegate = del;
    m_server = std::make_unique<ZDServer::Requests::GDPRServer>();
    ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(this, [this] { HandleGameSettingsUpdated(); });
    CheckEUCountry();
    RequestAdvertisingIdentifier();
    if (m_delegate != nullptr) SetGDPRData(m_delegate->GetGDPRData());
    CheckGPDR();
    // In the region the adverts wait for the answer (stored, or from the popup just shown); without texts, a
    // popup template or the consent flow switched on, no answer can come and nothing is held.
    if (auto* ads = m_adsManager.Get(); ads != nullptr && WillKnowAnswer()) ads->HoldNetworksUntilConsent();
}

bool GDPRManager::WillKnowAnswer() const {
    if (!m_euCountry || !m_data) return false;
    const auto gdpr = GdprSettings();
    if (!gdpr || !gdpr->enabled) return false;
    return HasAnsweredGDPR() || (m_delegate != nullptr && m_delegate->GetGDPRPopUpTemplate() != nullptr);
}

void GDPRManager::RequestAdvertisingIdentifier() { ZDCore::RoutineHost::Start(AnswerTrackingNextFrame(this, m_alive)); }

bool GDPRManager::StoredAgreed(const std::string& consentID) const {
    auto* core = ZDCore::Umbrella::Instance().Core();
    // -1 stands for no stored answer, so both it and a stored refusal count as not agreed.
    return core != nullptr && core->GetInt(BucketGDPR::AGREED, -1, consentID) == 1;
}

int64_t GDPRManager::StoredTime(const std::string& consentID) const {
    auto* core = ZDCore::Umbrella::Instance().Core();
    return core != nullptr ? core->GetLong(BucketGDPR::TIME_AGREED, 0, consentID) : 0;
}

void GDPRManager::SetGDPRData(std::optional<GDPRData> data) {
    m_data = std::move(data);
    if (m_data) m_constentGiven = StoredAgreed(m_data->version);
    UpdateConsent();
}

void GDPRManager::CheckEUCountry() {
    auto* core = ZDCore::Umbrella::Instance().Core();
    std::string country = core != nullptr ? core->DeviceGetRegion() : std::string();
    // An unknown region counts as inside, so tracking still needs the player's consent there.
    if (country.empty()) {
        m_euCountry = true;
        return;
    }
    // List entries are compared exactly, so "de" must become "DE"; the unsigned char parameter
    // keeps toupper defined for bytes above 127.
    std::transform(country.begin(), country.end(), country.begin(), [](unsigned char c) { return std::toupper(c); });
    // gdpr has to stay in scope as long as list, which may refer into the settings it holds.
    const auto gdpr = GdprSettings();
    const std::vector<std::string>& list =
        gdpr && gdpr->euCountries ? *gdpr->euCountries : ZDGameSettings::GDPR::DefaultEUCountries();
    m_euCountry = std::find(list.begin(), list.end(), country) != list.end();
}

bool GDPRManager::HasAnsweredGDPR() const {
    // Outside the region there is nothing to ask, so this is true without a stored answer; inside
    // it a refusal counts as an answer too.
    if (!m_euCountry) return true;
    if (!m_data) return false;
    auto* core = ZDCore::Umbrella::Instance().Core();
    return core != nullptr && core->GetInt(BucketGDPR::AGREED, -1, m_data->version) != -1;
}

bool GDPRManager::HasGivenConsent() const {
    const auto gdpr = GdprSettings();
    if (!gdpr || !gdpr->enabled) return false;
    if (!m_data) return true;
    return StoredAgreed(m_data->version);
}

void GDPRManager::CheckGPDR() {
    // Runs at start and on each resume. m_popupShown is set only after the popup exists, so a
    // missing template or settings leaves the next resume free to try again, and a shown popup is
    // not repeated by this manager.
    if (m_popupShown || !m_data || !m_euCountry || HasAnsweredGDPR()) return;
    const auto gdpr = GdprSettings();
    if (!gdpr || !gdpr->enabled) return;
    const Engine::Template* popupTemplate = m_delegate != nullptr ? m_delegate->GetGDPRPopUpTemplate() : nullptr;
    if (popupTemplate == nullptr) return;
    auto* popup = ZDCore::PopUpBase::ShowPopup<UI::PopUpGDPR>(popupTemplate, [this, alive = m_alive] {
        if (*alive) PopupClosed();
    });
    if (popup == nullptr) return;
    popup->Configure(*m_data, this);
    m_popupShown = true;
    ZDCore::Debugger::Log("gdpr: the consent popup is shown", ZDCore::Subsystem::GDPR);
}

void GDPRManager::GotAdvertisingIdentifier(const std::string&, bool trackingEnabled, const std::string&) {
    m_trackingEnabled = trackingEnabled;
    m_trackingKnown = true;
    auto* core = ZDCore::Umbrella::Instance().Core();
    if (core != nullptr) {
        // Writing only on a change keeps TIME_AGREED at the moment the switch was last seen to
        // change; rewriting it on each resume would make an old answer look newer than the
        // backend's.
        const int stored = core->GetInt(BucketGDPR::AGREED, -1, DEVICE_CONSENT);
        if (stored == -1 || (stored == 1) != trackingEnabled) {
            core->SetBool(BucketGDPR::AGREED, trackingEnabled, DEVICE_CONSENT);
            core->SetLong(BucketGDPR::TIME_AGREED, ZDCore::Utils::TimeUtils::GetEpochTimeMills(), DEVICE_CONSENT);
            core->SaveBucketData();
        }
    }
    UpdateConsent();
}

bool GDPRManager::CanTrack() const { return !m_euCountry || (m_trackingEnabled && m_constentGiven); }

void GDPRManager::UpdateConsent() {
    const bool canTrack = CanTrack();
    // Outside the region HasAnsweredGDPR is true, so only the tracking answer is awaited there.
    ZDCore::RoutineHost::Start(PushAdsConsent(m_adsManager, canTrack, m_trackingKnown && HasAnsweredGDPR()));
    try {
        Engine::UsageAnalytics::SetEnabled(canTrack);
        Engine::UsageAnalytics::SetDeviceStatsEnabled(canTrack);
        Engine::UsageAnalytics::SetLimitUserTracking(!canTrack);
        Engine::UsageAnalytics::SetPerformanceReportingEnabled(canTrack);
    } catch (...) {
    }
}

void GDPRManager::PopupClosed() {
    // The answer is read back from storage, so StorePopupAnswer has to run before the popup
    // closes; closing without one leaves the consent unanswered.
    if (m_data) m_constentGiven = StoredAgreed(m_data->version);
    UpdateConsent();
}

void GDPRManager::StorePopupAnswer(bool agreed) {
    if (!m_data) return;
    const int64_t now = ZDCore::Utils::TimeUtils::GetEpochTimeMills();
    if (auto* core = ZDCore::Umbrella::Instance().Core()) {
        core->SetBool(BucketGDPR::AGREED, agreed, m_data->version);
        core->SetLong(BucketGDPR::TIME_AGREED, now, m_data->version);
        core->SaveBucketData();
    }
    SendConsent(m_data->version, agreed, now);
}

void GDPRManager::SendConsent(const std::string& consentID, bool agreed, int64_t time) {
    // The queue drops requests made before the player is registered; such an answer is sent again at the
    // next settings refresh.
    auto* server = ZDCore::Umbrella::Instance().Server();
    // Returning before m_sent is touched keeps an unsent answer from being marked as sent.
    if (server == nullptr || !server->GetHasAuthPlayer()) return;
    // The same answer is sent once per process: settings refreshes repeat the reconciliation, and the
    // record they compare with is only renewed with the player.
    auto [it, fresh] = m_sent.try_emplace(consentID, agreed, time);
    // After (true, 100) was sent, the same pair returns here, while (false, 200) replaces it and
    // is sent.
    if (!fresh) {
        if (it->second == std::make_pair(agreed, time)) return;
        it->second = {agreed, time};
    }
    if (m_server) m_server->UpdateGDPRAgreed(consentID, agreed, time);
}

void GDPRManager::HandleGameSettingsUpdated() {
    // Without a backend record to compare with, the device consent is sent (once per change, SendConsent),
    // and so is a popup answer, which may have been given before the player was registered.
    if (!m_record) {
        SendConsent(DEVICE_CONSENT, m_trackingEnabled, StoredTime(DEVICE_CONSENT));
        // The region test matters: outside it HasAnsweredGDPR is true with nothing stored, and a
        // refusal nobody gave would be sent.
        if (m_data && HasAnsweredGDPR() && m_euCountry)
            SendConsent(m_data->version, StoredAgreed(m_data->version), StoredTime(m_data->version));
    }
    CheckEUCountry();
    // The start-up's player fetch brought the record the first refresh reconciles with; later refreshes
    // fetch it again and reconcile when it arrives.
    if (m_hasGameSettings && m_recordRefresher) m_recordRefresher();
    m_hasGameSettings = true;
    // Whichever comes last, the first settings or the record, starts the reconciliation;
    // SetConsentRecord covers the other order.
    if (m_record) UpdateRecord();
}

void GDPRManager::SetConsentRecord(std::shared_ptr<GDPRConsentRecord> record) {
    m_record = std::move(record);
    if (m_hasGameSettings) UpdateRecord();
}

void GDPRManager::UpdateRecord() {
    if (m_data) {
        m_constentGiven = StoredAgreed(m_data->version);
        UpdateConsentRecord(m_record.get(), m_constentGiven, StoredTime(m_data->version), m_data->version);
    }
    UpdateConsentRecord(m_record.get(), m_trackingEnabled, StoredTime(DEVICE_CONSENT), DEVICE_CONSENT);
    // The reconciliation may have replaced the stored answer, so it is read again before
    // UpdateConsent.
    if (m_data) m_constentGiven = StoredAgreed(m_data->version);
    UpdateConsent();
}

// Brings one consent and the backend's entries for it into line, the later time winning. A device
// yes at 100 against a backend refusal at 50 is sent; against a refusal at 200 the store becomes
// no at 200, except for DEVICE_CONSENT. Equal times change nothing. agreed and timeStamp are
// updated along the way, so later entries are compared with the result so far.
void GDPRManager::UpdateConsentRecord(const GDPRConsentRecord* record, bool agreed, int64_t timeStamp,
                                      const std::string& consentID) {
    auto* core = ZDCore::Umbrella::Instance().Core();
    if (record == nullptr) {
        SendConsent(consentID, agreed, timeStamp);
        return;
    }
    bool matched = false;
    bool serverAnswer = false;
    bool sent = false;
    static const std::vector<std::shared_ptr<GDPRConsentRecord::Element>> none;
    for (const auto& element : record->consents ? *record->consents : none) {
        if (!element || element->consentID != consentID) continue;
        matched = true;
        if (element->status == CONSENTED) {
            serverAnswer = true;
        } else if (element->status == REFUSED) {
            serverAnswer = false;
        } else if (element->status == ADMIN_REVOKED) {
            // An operator's revocation wins whatever the device answered before.
            if (core != nullptr) {
                core->SetBool(BucketGDPR::AGREED, false, consentID);
                core->SetLong(BucketGDPR::TIME_AGREED, 0, consentID);
                core->SaveBucketData();
            }
            serverAnswer = agreed = false;
            timeStamp = 0;
            continue;
        }
        if (serverAnswer == agreed) continue;
        if (element->deviceTime < timeStamp) {
            if (!sent) SendConsent(consentID, agreed, timeStamp);
            sent = true;
        } else if (element->deviceTime > timeStamp && core != nullptr && consentID != DEVICE_CONSENT) {
            // A newer answer given elsewhere (another device of the player) is applied here. The device
            // consent always mirrors this device's own switch.
            core->SetBool(BucketGDPR::AGREED, serverAnswer, consentID);
            core->SetLong(BucketGDPR::TIME_AGREED, element->deviceTime, consentID);
            core->SaveBucketData();
            agreed = serverAnswer;
            timeStamp = element->deviceTime;
        }
    }
    // No entry means the backend's record lacks this consent, so it is sent whatever its time.
    if (!matched) SendConsent(consentID, agreed, timeStamp);
}

void GDPRManager::DoOnApplicationPause(bool pause) {
    // The player may have changed the tracking switch in the system settings while the app was
    // away, so it is read again on resume.
    if (pause) return;
    RequestAdvertisingIdentifier();
    CheckGPDR();
}

}  // namespace ZDGDPR::GDPR
