/*
 * Hands out one process-wide object and logs each call, giving only the length of the key.
 */
#include "platform/AttributionSdk.h"

#include "platform/AnalyticsSdkLog.h"

namespace Platform {

AttributionSdk& AttributionSdk::GetInstance(const std::string& apiKey) {
    static AttributionSdk instance;
    // A later call replaces the key in the same object, so references handed out earlier see it
    // too.
    instance.m_apiKey = apiKey;
    AnalyticsSdkLog::Append("attribution", R"({"call":"GetInstance","api_key_length":)" +
                                               std::to_string(apiKey.size()) + "}");
    return instance;
}

void AttributionSdk::Connect() { AnalyticsSdkLog::Append("attribution", R"({"call":"Connect"})"); }

}  // namespace Platform
