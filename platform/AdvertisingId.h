#pragma once
// Stand-in for the device's advertising-identifier service. The question is asynchronous on a phone; here
// the answer arrives on the main thread at the next frame (through the App), or at once when no App runs.
// On the desktop the identifier is $BONKAROO_ADVERTISING_ID (empty when unset) and tracking is allowed
// unless $BONKAROO_AD_TRACKING is "0"; tests script the answer with SetAnswerForTests.
#include <functional>
#include <optional>
#include <string>

namespace Platform {

/// The advertising identifier (static). Main thread. Ownership: holds the scripted answer only.
class AdvertisingId {
public:
    /// Receives (advertising id, tracking enabled, error text or "").
    using Callback = std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& error)>;

    /// Asks for the identifier; `callback` runs once on the main thread (see the file comment).
    static void Request(Callback callback);
    /// Answers every later Request with these values; nullopt goes back to the environment.
    static void SetAnswerForTests(std::optional<std::string> advertisingId, bool trackingEnabled = true,
                                  std::string error = {});
    /// Number of Request calls so far (tests).
    static int RequestCount();
};

}  // namespace Platform
