/*
 * Stores four process-wide switches in static bools behind getters and setters; setting one has no
 * other effect.
 */
#include "engine/UsageAnalytics.h"

namespace Engine {
namespace {
// These values hold until a setter is called: three switches start off, while the limit on
// tracking starts on.
bool s_enabled = false;
bool s_deviceStats = false;
bool s_limitTracking = true;
bool s_performance = false;
}  // namespace

bool UsageAnalytics::enabled() { return s_enabled; }
void UsageAnalytics::SetEnabled(bool enabled) { s_enabled = enabled; }
bool UsageAnalytics::deviceStatsEnabled() { return s_deviceStats; }
void UsageAnalytics::SetDeviceStatsEnabled(bool enabled) { s_deviceStats = enabled; }
bool UsageAnalytics::limitUserTracking() { return s_limitTracking; }
void UsageAnalytics::SetLimitUserTracking(bool limit) { s_limitTracking = limit; }
bool UsageAnalytics::performanceReportingEnabled() { return s_performance; }
void UsageAnalytics::SetPerformanceReportingEnabled(bool enabled) { s_performance = enabled; }

}  // namespace Engine
