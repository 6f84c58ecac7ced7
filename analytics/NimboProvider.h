#pragma once
// The backend's analytics provider ("Nimbo"): every event (or, when recording is off, only the mandatory
// ones) becomes an event record {"cumulative_session_time", "event_type", "parameters", "device_time_ms",
// "order"}; 30 records make a batch. With a player id a batch goes to the backend client's analytics
// upload (which keeps it on disk until answered); without one it becomes a page file.
//
// Ownership: owned by the AnalyticsHandler's registry; owns its page storage. Main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analytics/AnalyticLocalStorage.h"
#include "analytics/Provider.h"

namespace ZDAnalytics::Analytics {

/// The backend's analytics provider.
class NimboProvider : public Provider {
public:
    static constexpr const char* NAME = "Nimbo";
    static constexpr std::size_t MAX_CACHE_ENTRY_COUNT = 30;

    NimboProvider();

    void StartSession() override { FlushCache(); }
    void FlushSession() override { FlushCache(); }
    void LogAdEventInternal(const std::string&) override {}
    void LogEventInternal(const std::string& eventName, const EventParameters& parameters) override;
    void LogErrorEventInternal(const std::string&, const std::string&) override {}
    void StartTimedEventInternal(const std::string&, const EventParameters&) override {}
    void StopTimedEventInternal(const std::string&) override {}
    /// Keeps the id; a non-empty one also sends the pages waiting for it.
    void SetUserId(const std::string& userId) override;

    /// The event names recorded while recording is off (none = nothing).
    void SetMandatoryList(std::optional<std::vector<std::string>> mandatoryList) { m_nimboList = std::move(mandatoryList); }
    /// Record every event (true) or only the mandatory ones.
    void SetLogEvents(bool logEvents) { m_logEvents = logEvents; }
    /// Sends (or pages) the records made so far.
    void FlushCache();

    /// Records waiting for the next batch.
    const ZDCore::Utils::JsonList& GetEventCache() const { return m_eventCache; }
    /// The page files.
    AnalyticLocalStorage& GetLocalStorage() { return m_localStorage; }

private:
    bool IsMandatory(const std::string& eventName) const;

    AnalyticLocalStorage m_localStorage;
    ZDCore::Utils::JsonList m_eventCache;
    int32_t m_order = 0;
    bool m_logEvents = true;
    std::optional<std::vector<std::string>> m_nimboList;
};

}  // namespace ZDAnalytics::Analytics
