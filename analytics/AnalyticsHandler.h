#pragma once
// The analytics fan-out. Callers send an event name with optional named parameters; string values are
// cleaned ("/", "-" and " " become "_"); each registered provider whose allow and deny lists let the event
// through receives it, in registration order: Nimbo, Tenjin, GA, Facebook.
//
// Sampling lists come from the settings' "analyticsSampling" block at Initialize and once more at the
// first settings update. The preference "prefs_recordAnalytics" (default 1) says whether the backend
// records every event or only the mandatory list ("nimboMandatoryEvents").
//
// Ownership: created and owned by Bootstrap for the process; owns its providers. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "analytics/NimboProvider.h"
#include "analytics/Provider.h"
#include "core/AnalyticsParam.h"

namespace ZDAnalytics::Analytics {

/// The analytics fan-out.
class AnalyticsHandler {
public:
    using Param = AnalyticsParam;
    static constexpr const char* PREF_RECORDANALYTICS = "prefs_recordAnalytics";

    AnalyticsHandler() = default;
    ~AnalyticsHandler();
    AnalyticsHandler(const AnalyticsHandler&) = delete;
    AnalyticsHandler& operator=(const AnalyticsHandler&) = delete;

    /// (Re)builds the registry: flushes and drops the old providers, creates fresh ones with `userId`
    /// ("" = none), starts their sessions and applies sampling and the recording preference.
    void Initialize(const std::string& userId);
    /// Same as Initialize.
    void ChangePlayerID(const std::string& userId) { Initialize(userId); }
    /// The player id on every provider.
    void SetUserId(const std::string& userId);

    void SendEvent(const std::string& eventName);
    void SendEvent(const std::string& eventName, const std::string& paramName, const ZDCore::Utils::JsonValue& paramVal);
    void SendEvent(const std::string& eventName, const std::vector<Param>& moreParams);
    void SendAdEvent(const std::string& eventName);
    void LogErrorEvent(const std::string& eventName, const std::string& description);
    void StartTimeEvent(const std::string& eventName, const EventParameters& parameters);
    void StopTimedEvent(const std::string& eventName, const EventParameters& parameters);
    /// FlushSession on every provider.
    void FlushSession();
    /// Flushes when pausing.
    void DoOnApplicationPause(bool paused) {
        if (paused) FlushSession();
    }
    /// Flushes.
    void DoOnApplicationQuit() { FlushSession(); }
    /// Events are dropped before the providers while disabled.
    static void EnableEvents(bool enabled) { s_enabled = enabled; }
    /// Re-reads the sampling lists from the current settings.
    void SetSampling();
    /// Records every event for the backend (true) or only the mandatory ones.
    void SetPlayerRecordNimboAnalytics(bool record);

    /// `value` with "/", "-" and " " replaced by "_" when it is a string; other values unchanged.
    static ZDCore::Utils::JsonValue Filter(const ZDCore::Utils::JsonValue& value);
    /// The registered providers, in order.
    const std::vector<std::unique_ptr<Provider>>& GetProviders() const { return m_providersList; }
    /// The backend provider, or nullptr.
    NimboProvider* GetNimboProvider() const;

private:
    void Deliver(const std::string& eventName, const EventParameters& parameters);
    void SetNimboMandatoryEvents(NimboProvider* provider, bool record);
    void GameSettingsReceived();

    std::vector<std::unique_ptr<Provider>> m_providersList;
    static inline bool s_enabled = true;
};

}  // namespace ZDAnalytics::Analytics
