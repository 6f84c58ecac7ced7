#pragma once
// Stand-in for the attribution SDK: an instance for the app's API key, then Connect. The calls are logged
// (AnalyticsSdkLog, "attribution") without the key itself, which is a per-build secret.
#include <string>

namespace Platform {

/// The attribution SDK. Main thread.
class AttributionSdk {
public:
    /// The instance for `apiKey`.
    static AttributionSdk& GetInstance(const std::string& apiKey);
    /// Starts attribution tracking.
    void Connect();

private:
    std::string m_apiKey;
};

}  // namespace Platform
