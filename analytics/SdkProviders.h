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

/// App events of the social SDK.
class FacebookProvider : public Provider {
public:
    static constexpr const char* NAME = "Facebook";
    FacebookProvider();
    void StartSession() override {}
    void FlushSession() override {}
    void LogAdEventInternal(const std::string& eventName) override;
    void LogEventInternal(const std::string& eventName, const EventParameters& parameters) override;
    void LogErrorEventInternal(const std::string&, const std::string&) override {}
    void StartTimedEventInternal(const std::string&, const EventParameters&) override {}
    void StopTimedEventInternal(const std::string&) override {}
    /// The SDK reported itself ready: the app is activated.
    void FBInitCallback();
};

/// Starts the game-analytics SDK.
class GAProvider : public Provider {
public:
    static constexpr const char* NAME = "GA";
    GAProvider();
    void StartSession() override {}
    void FlushSession() override {}
    void LogAdEventInternal(const std::string&) override {}
    void LogEventInternal(const std::string&, const EventParameters&) override {}
    void LogErrorEventInternal(const std::string&, const std::string&) override {}
    void StartTimedEventInternal(const std::string&, const EventParameters&) override {}
    void StopTimedEventInternal(const std::string&) override {}
};

/// Starts the attribution SDK.
class TenjinProvider : public Provider {
public:
    static constexpr const char* NAME = "Tenjin";
    static constexpr const char* API_KEY_SETTING = "BONKAROO_ATTRIBUTION_API_KEY";
    TenjinProvider();
    void StartSession() override {}
    void FlushSession() override {}
    void LogAdEventInternal(const std::string&) override {}
    void LogEventInternal(const std::string&, const EventParameters&) override {}
    void LogErrorEventInternal(const std::string&, const std::string&) override {}
    void StartTimedEventInternal(const std::string&, const EventParameters&) override {}
    void StopTimedEventInternal(const std::string&) override {}
};

}  // namespace ZDAnalytics::Analytics
