#include "server/ServerAnalytics.h"

namespace ZDServer::Requests {

void AnalyticsOptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    args.Set("events", JsonValue(m_events));
    if (m_forceRecordAnalytics) args.Set("force_record_analytics", true);
}

Request ServerAnalytics::MakeRequest(const AnalyticsOptions& requestOptions) {
    Request request = Request::Make("POST", ENDPOINT, requestOptions.GetArgs());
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
