/*
 * Turns Init, ActivateApp and LogAppEvent into JSON objects appended to the "social" log; the only
 * state kept here is the initialised flag, which the logging calls do not check.
 */
#include "platform/SocialSdk.h"

#include "platform/AnalyticsSdkLog.h"

namespace Platform {

namespace {
bool s_initialized = false;
}

void SocialSdk::Init(std::function<void()> onInitComplete) {
    AnalyticsSdkLog::Append("social", R"({"call":"Init"})");
    // Set before the callback runs, so a callback that asks IsInitialized gets true.
    s_initialized = true;
    if (onInitComplete) onInitComplete();
}

bool SocialSdk::IsInitialized() { return s_initialized; }

void SocialSdk::ActivateApp() { AnalyticsSdkLog::Append("social", R"({"call":"ActivateApp"})"); }

void SocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                            const std::optional<std::vector<std::pair<std::string, std::string>>>& parameters) {
    std::string line = R"({"call":"LogAppEvent","name":)" + AnalyticsSdkLog::Quote(name) + R"(,"valueToSum":)" +
                       (valueToSum ? std::to_string(*valueToSum) : std::string("null")) + R"(,"parameters":)";
    // No list at all is written as null, an empty list as {}.
    if (!parameters) {
        line += "null";
    } else {
        line += "{";
        for (size_t i = 0; i < parameters->size(); ++i) {
            if (i) line += ",";
            // Only the key is quoted here. The value is inserted as it stands, so a string value
            // must bring its own quotation marks.
            line += AnalyticsSdkLog::Quote((*parameters)[i].first) + ":" + (*parameters)[i].second;
        }
        line += "}";
    }
    AnalyticsSdkLog::Append("social", line + "}");
}

void SocialSdk::Reset() { s_initialized = false; }

}  // namespace Platform
