#pragma once
// GDPRManager: decides whether the player is in the region where consent is asked (the device's country in
// the settings' "gdpr.euCountries"; an unknown country counts as inside), asks once per consent-text
// version through the consent popup, combines the answer with the device's ad-tracking switch, and hands
// the result to the adverts (2 s later, through the Ads access) and to the engine's usage-analytics
// switches (at once). It is the ads manager's consent source (IConsentStatus) for the pacing rules. In the
// region it holds the adverts' networks at start-up until a push carries a known answer (the popup's or
// the stored one, with the device's tracking switch), so no advert is loaded before consent.
//
// Two consents are kept in the "GDPR" bucket ("agreed_" / "time_agreed_" with the consent id as sub-key):
// the popup consent under the text's version, and the device consent under DEVICE_CONSENT. Both are
// reconciled with the backend's consent record by time: a backend element newer than the local answer
// (including an operator's "admin_revoked") is applied on the device; a local answer newer than the
// backend's is sent. The device consent is sent when it changed since it was last sent, not on every
// settings refresh. Every settings refresh after the first asks for the record again, so a change made on
// the backend meanwhile (an operator's revocation) is applied without a restart.
//
// Ownership: owned by its start-up step; refers to the scene's GDPRInterface (weakly) and shares the
// backend's consent record. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdsHooks.h"
#include "core/ServiceForwards.h"
#include "engine/Object.h"
#include "gdpr/GDPRData.h"

namespace Engine {
struct Template;
}
namespace ZDServer::Requests {
class GDPRServer;
class GDPRConsentRecord;
}  // namespace ZDServer::Requests

namespace ZDGDPR::GDPR {

/// The consent service.
class GDPRManager : public ZDAds::Ads::IConsentStatus {
public:
    static constexpr const char* DEVICE_CONSENT = "device_constent";
    static constexpr const char* CONSENTED = "consented";
    static constexpr const char* REFUSED = "refused";
    static constexpr const char* ADMIN_REVOKED = "admin_revoked";
    /// Delay between a consent change and its push to the adverts, in seconds.
    static constexpr float ADS_CONSENT_DELAY_SECONDS = 2.f;

    /// The scene's consent configuration (GDPRInterface implements it).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        /// The consent texts, or none (then the popup never shows).
        virtual std::optional<GDPRData> GetGDPRData() const = 0;
        /// The popup template, or nullptr (then the popup is not shown and the check repeats at resume).
        virtual const Engine::Template* GetGDPRPopUpTemplate() const = 0;
    };

    GDPRManager();
    ~GDPRManager() override;

    /// The ads manager that receives the consent (held weakly; may be null).
    void SetAdsManager(ZDAds::Ads::AdsManager* adsManager);
    /// Asks the backend for the player's consent record again (the player fetch; installed by the consent
    /// service's start-up step). Called at every settings refresh after the first, so an operator's change
    /// reaches a running game at its next refresh; the record then arrives through SetConsentRecord.
    void SetRecordRefresher(std::function<void()> refresher) { m_recordRefresher = std::move(refresher); }

    /// Starts: subscribes to settings updates, checks the country, asks the device for its tracking
    /// switch (answered on a later frame), takes the texts and shows the popup when due.
    void Initialise(IDelegate* del);
    /// The backend's consent record for this player (from the player answer); reconciled once settings
    /// have arrived.
    void SetConsentRecord(std::shared_ptr<ZDServer::Requests::GDPRConsentRecord> record);
    /// True outside the consent region; false when no texts are set; else whether the current version was
    /// ever answered.
    bool HasAnsweredGDPR() const;
    bool HasAnsweredConsent() const override { return HasAnsweredGDPR(); }
    /// False when the settings' consent flow is off; true without texts; else the stored answer.
    bool HasGivenConsent() const override;
    /// On resume: asks the device's tracking switch again and shows the popup when due.
    void DoOnApplicationPause(bool pause);

    /// The device's ad-tracking switch as last reported (asynchronous answer of the device).
    void GotAdvertisingIdentifier(const std::string& advertisingId, bool trackingEnabled, const std::string& error);
    /// Called by the popup when it closes: re-reads the answer and pushes consent.
    void PopupClosed();
    /// Stores the popup answer for the current version (now), saves and sends it. Called by PopUpGDPR.
    void StorePopupAnswer(bool agreed);
    /// The current texts (none until set).
    const std::optional<GDPRData>& GetData() const { return m_data; }
    /// True when the player is asked (country in the list, or unknown).
    bool IsEUCountry() const { return m_euCountry; }
    /// What the adverts and usage analytics get: outside the region, or tracking on and consent given.
    bool CanTrack() const;
    /// True once the popup was shown in this process.
    bool PopupShown() const { return m_popupShown; }
    /// True when the player is in the region and an answer is stored or can be asked for (texts, a popup
    /// template, the settings' consent flow on): the adverts then wait for it before their first load.
    bool WillKnowAnswer() const;

    /// Reconciles one consent with the record (see the file comment). Public for tests of the rule.
    void UpdateConsentRecord(const ZDServer::Requests::GDPRConsentRecord* record, bool agreed, int64_t timeStamp,
                             const std::string& consentID);

private:
    void SetGDPRData(std::optional<GDPRData> data);
    void CheckEUCountry();
    void CheckGPDR();
    void UpdateConsent();
    void HandleGameSettingsUpdated();
    void UpdateRecord();
    void RequestAdvertisingIdentifier();
    void SendConsent(const std::string& consentID, bool agreed, int64_t time);
    bool StoredAgreed(const std::string& consentID) const;
    int64_t StoredTime(const std::string& consentID) const;

    IDelegate* m_delegate = nullptr;
    Engine::WeakRef<ZDAds::Ads::AdsManager> m_adsManager;
    std::optional<GDPRData> m_data;
    std::unique_ptr<ZDServer::Requests::GDPRServer> m_server;
    std::shared_ptr<ZDServer::Requests::GDPRConsentRecord> m_record;
    bool m_popupShown = false;
    bool m_trackingEnabled = false;
    bool m_trackingKnown = false;  // the device answered at least once
    bool m_constentGiven = false;
    bool m_euCountry = true;
    bool m_hasGameSettings = false;
    // Per consent id, the (answer, time) last sent in this process: a settings refresh sends a consent
    // only when it changed.
    std::map<std::string, std::pair<bool, int64_t>> m_sent;
    std::function<void()> m_recordRefresher;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // false once destroyed (routines check it)
};

}  // namespace ZDGDPR::GDPR
