#include "server/ServerAnalytics.h"

#include <algorithm>

namespace ZDServer::Requests {

void AnalyticsOptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    args.Set("events", JsonValue(m_events));
    if (m_forceRecordAnalytics) args.Set("force_record_analytics", true);
}

Request ServerAnalytics::MakeRequest(const AnalyticsOptions& requestOptions) {
    JsonTable args = requestOptions.GetArgs();
    // The request's time is its newest event's, so a batch sent again (its page file outlived a crash)
    // is the very same request: the queue merges it and the backend, seeing the same signature, stores it
    // once.
    int64_t newest = 0;
    if (const JsonList* events = args.GetList("events"))
        for (const auto& event : *events)
            if (const JsonTable* e = event.TryTable()) newest = std::max(newest, e->GetInt64("device_time_ms"));
    Request request = Request::Make("POST", ENDPOINT, std::move(args));
    if (newest > 0) request.requestData.time = newest;
    request.retryRequestFromDisk = true;
    request.ignoreFrozenRequestsFlag = true;
    return request;
}

std::string ServerAnalytics::Send(const AnalyticsOptions& requestOptions, Server::ErrorCallback errorCallback,
                                  Server::ResponseCallback successCallback) {
    return QueueThroughAccess(MakeRequest(requestOptions), requestOptions.Group(), std::move(errorCallback),
                              std::move(successCallback), {}, requestOptions.cacheTimeOut);
}

}  // namespace ZDServer::Requests
