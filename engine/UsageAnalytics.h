#pragma once
// The engine's built-in usage analytics and performance reporting switches. This engine collects and sends
// nothing itself; the switches are the contract the consent flow sets (and what a platform build would
// hand to its reporting service), readable for tests and diagnostics.
//
// Ownership: process-wide values. Main thread.
namespace Engine {

/// The usage-analytics switches (all off until consent is known).
class UsageAnalytics {
public:
    static bool enabled();
    static void SetEnabled(bool enabled);
    /// Whether device statistics are collected.
    static bool deviceStatsEnabled();
    static void SetDeviceStatsEnabled(bool enabled);
    /// Whether user tracking is limited.
    static bool limitUserTracking();
    static void SetLimitUserTracking(bool limit);
    /// Performance (crash and frame-time) reporting.
    static bool performanceReportingEnabled();
    static void SetPerformanceReportingEnabled(bool enabled);
};

}  // namespace Engine
