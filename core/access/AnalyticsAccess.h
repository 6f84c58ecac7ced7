#pragma once
// The analytics access object: events with optional named parameters, and the player id, forwarded to the
// analytics handler. Without a handler every call does nothing.
#include <string>

#include "core/AnalyticsParam.h"
#include "core/Json.h"
#include "core/Umbrella.h"

namespace ZDCore {

/// Analytics access. Ownership: owned by the Umbrella; refers to the handler owned by Bootstrap.
class Umbrella::AnalyticsAccess {
public:
    /// Wraps the analytics handler (may be null).
    explicit AnalyticsAccess(ZDAnalytics::Analytics::AnalyticsHandler* analyticsHandler);

    /// Sends an event without parameters.
    void SendEvent(const std::string& eventName);
    /// Sends an event with one parameter.
    void SendEvent(const std::string& eventName, const std::string& paramName, const Utils::JsonValue& paramVal);
    /// Sends an event with a parameter list, in order.
    void SendEvent(const std::string& eventName, const ZDAnalytics::Analytics::AnalyticsParams& moreParams);
    /// Sets the player id the analytics providers report.
    void SetPlayerID(const std::string& playerID);

    /// The handler, or nullptr.
    ZDAnalytics::Analytics::AnalyticsHandler* GetAnalyticsHandler() const { return m_analyticsHandler; }

private:
    ZDAnalytics::Analytics::AnalyticsHandler* m_analyticsHandler;
};

}  // namespace ZDCore
