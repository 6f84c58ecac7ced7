#pragma once
// Stand-in for the social SDK's app events: initialisation with a completion callback, app activation and
// app events. Every call is logged (AnalyticsSdkLog, "social"); initialisation completes at once.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

/// The social SDK (static). Main thread.
class SocialSdk {
public:
    /// Starts the SDK; `onInitComplete` runs when it is ready (here: at once).
    static void Init(std::function<void()> onInitComplete);
    /// True once Init completed.
    static bool IsInitialized();
    /// Tells the SDK the app was activated.
    static void ActivateApp();
    /// Logs an app event. `parameters`: name → the value's JSON text, or none.
    static void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                            const std::optional<std::vector<std::pair<std::string, std::string>>>& parameters);
    /// Forgets the initialisation (tests).
    static void Reset();
};

}  // namespace Platform
