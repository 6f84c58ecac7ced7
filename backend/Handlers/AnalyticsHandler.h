#pragma once
// POST "analytics_events": args {"events": [{"event_type": text, "parameters": table or null,
// "device_time_ms": epoch ms, "cumulative_session_time": seconds, "order": int}, ...],
// "force_record_analytics": true (optional)}. Stored exactly once per (player, request signature): the client
// resends an upload with the signature it made the first time, and a resend stores nothing more but gets the
// same success answer.
//
// Ownership: borrows the analytics store. Thread-safe.
#include "backend/Api.h"
#include "backend/Storage/AnalyticsStore.h"

namespace Nimbo {

/// The analytics upload endpoint.
class AnalyticsHandler {
public:
    explicit AnalyticsHandler(AnalyticsStore& analytics) : m_analytics(analytics) {}

    /// POST "analytics_events".
    ApiResult Post(const ApiRequest& request);

private:
    AnalyticsStore& m_analytics;
};

}  // namespace Nimbo
