#pragma once
// The analytics upload: POST "analytics_events" with a batch of event records. The request is saved in
// the cache file while queued (sent once after a restart) and goes out while requests are frozen.
//
// Ownership: static builder; options are plain values. Main thread.
#include <string>

#include "server/BaseServer.h"
#include "server/Request.h"

namespace ZDServer::Requests {

/// The upload's arguments: the base keys, "events" (the records unchanged) and "force_record_analytics"
/// (only when set).
class AnalyticsOptions : public BaseOptions {
public:
    AnalyticsOptions(JsonList events, bool forceRecordAnalytics)
        : m_events(std::move(events)), m_forceRecordAnalytics(forceRecordAnalytics) {}
    void UpdateArgs(JsonTable& args) const override;

private:
    JsonList m_events;
    bool m_forceRecordAnalytics;
};

/// The analytics endpoint. Static only.
class ServerAnalytics {
public:
    static constexpr const char* ENDPOINT = "analytics_events";

    /// The upload request (POST, retried from disk, exempt from the freeze).
    static Request MakeRequest(const AnalyticsOptions& requestOptions);
    /// Queues the upload (group and cache timeout from the options, no cache callback). Answers the queue key.
    static std::string Send(const AnalyticsOptions& requestOptions, Server::ErrorCallback errorCallback,
                            Server::ResponseCallback successCallback);
};

}  // namespace ZDServer::Requests
