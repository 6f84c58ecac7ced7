#pragma once
// What the analytics SDK stand-ins received: each call is appended as one JSON line to a file in the
// persistent data folder ("<sdk>_sdk.jsonl"), so tests and developers can see what a real SDK would have
// been given. Main thread.
#include <string>
#include <string_view>

namespace Platform {

/// The call log shared by the SDK stand-ins. Static only.
class AnalyticsSdkLog {
public:
    /// Appends `jsonLine` (one JSON object, no newline) to "<sdk>_sdk.jsonl"; failures are ignored (an SDK
    /// never fails its caller).
    static void Append(std::string_view sdk, const std::string& jsonLine);
    /// The path of the log of `sdk`.
    static std::string PathOf(std::string_view sdk);
    /// `text` as a JSON string literal (quotes included).
    static std::string Quote(std::string_view text);
};

}  // namespace Platform
