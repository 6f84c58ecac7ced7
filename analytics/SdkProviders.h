#pragma once
// The three SDK providers: "Facebook" forwards events as app events of the social SDK; "GA" only starts
// the game-analytics SDK; "Tenjin" only starts the attribution SDK for the build's API key (the setting
// BONKAROO_ATTRIBUTION_API_KEY in the environment; without it the SDK is not started). The SDKs are the
// stand-ins of platform/.
//
// Ownership: owned by the AnalyticsHandler's registry. Main thread.
#include <string>

#include "analytics/Provider.h"

namespace ZDAnalytics::Analytics {

/// A provider whose SDK takes nothing but its start: every operation does nothing.
class StartOnlyProvider : public Provider {
public:
    using Provider::Provider;
    void StartSession() override {}
    void FlushSession() override {}
    void LogAdEventInternal(const std::string&) override {}
    void LogEventInternal(const std::string&, const EventParameters&) override {}
    void LogErrorEventInternal(const std::string&, const std::string&) override {}
    void StartTimedEventInternal(const std::string&, const EventParameters&) override {}
    void StopTimedEventInternal(const std::string&) override {}
};

/// App events of the social SDK (sessions, errors and timed events do nothing).
class FacebookProvider : public StartOnlyProvider {
public:
    static constexpr const char* NAME = "Facebook";
    FacebookProvider();
    void LogAdEventInternal(const std::string& eventName) override;
    void LogEventInternal(const std::string& eventName, const EventParameters& parameters) override;
    /// The SDK reported itself ready: the app is activated.
    void FBInitCallback();
};

/// Starts the game-analytics SDK.
class GAProvider : public StartOnlyProvider {
public:
    static constexpr const char* NAME = "GA";
    GAProvider();
};

/// Starts the attribution SDK.
class TenjinProvider : public StartOnlyProvider {
public:
    static constexpr const char* NAME = "Tenjin";
    static constexpr const char* API_KEY_SETTING = "BONKAROO_ATTRIBUTION_API_KEY";
    TenjinProvider();
};

}  // namespace ZDAnalytics::Analytics
