// The analytics handler is not part of this build yet: every event is dropped, as with no handler.
#include "core/access/AnalyticsAccess.h"

namespace ZDCore {

Umbrella::AnalyticsAccess::AnalyticsAccess(ZDAnalytics::Analytics::AnalyticsHandler* analyticsHandler)
    : m_analyticsHandler(analyticsHandler) {}

void Umbrella::AnalyticsAccess::SendEvent(const std::string&) {}
void Umbrella::AnalyticsAccess::SendEvent(const std::string&, const std::string&, const Utils::JsonValue&) {}
void Umbrella::AnalyticsAccess::SendEvent(const std::string&, const ZDAnalytics::Analytics::AnalyticsParams&) {}
void Umbrella::AnalyticsAccess::SetPlayerID(const std::string&) {}

}  // namespace ZDCore
