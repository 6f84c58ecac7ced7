/*
 * Forwards the Umbrella's analytics calls to the handler given at construction, and turns each
 * into a no-op when that handler is null, so callers need no check of their own. SetPlayerID only
 * updates the id on the existing providers; it does not rebuild them as the handler's
 * ChangePlayerID does.
 */
#include "core/access/AnalyticsAccess.h"

#include "analytics/AnalyticsHandler.h"

namespace ZDCore {

Umbrella::AnalyticsAccess::AnalyticsAccess(ZDAnalytics::Analytics::AnalyticsHandler* analyticsHandler)
    : m_analyticsHandler(analyticsHandler) {}

void Umbrella::AnalyticsAccess::SendEvent(const std::string& eventName) {
    if (m_analyticsHandler) m_analyticsHandler->SendEvent(eventName);
}
void Umbrella::AnalyticsAccess::SendEvent(const std::string& eventName, const std::string& paramName,
                                          const Utils::JsonValue& paramVal) {
    if (m_analyticsHandler) m_analyticsHandler->SendEvent(eventName, paramName, paramVal);
}
void Umbrella::AnalyticsAccess::SendEvent(const std::string& eventName,
                                          const ZDAnalytics::Analytics::AnalyticsParams& moreParams) {
    if (m_analyticsHandler) m_analyticsHandler->SendEvent(eventName, moreParams);
}
void Umbrella::AnalyticsAccess::SetPlayerID(const std::string& playerID) {
    if (m_analyticsHandler) m_analyticsHandler->SetUserId(playerID);
}

}  // namespace ZDCore
