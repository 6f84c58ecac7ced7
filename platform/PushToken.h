#pragma once
// Stand-in for the app's remote-notification registration: when the platform hands the app a push token,
// every listener hears it (on the main thread). On the desktop nothing registers by itself; a token given
// in $BONKAROO_PUSH_TOKEN is delivered by DeliverFromEnvironment, and tests call Deliver.
#include <functional>
#include <string>

namespace Platform {

/// The remote-notification registration event (static). Main thread. Ownership: holds its listeners.
class PushToken {
public:
    /// Receives a registration token.
    using Listener = std::function<void(const std::string& token)>;

    /// Adds a listener owned by `owner` (any stable address).
    static void AddListener(const void* owner, Listener listener);
    /// Removes every listener of `owner`.
    static void RemoveListener(const void* owner);
    /// Reports a token to every listener, in the order they were added.
    static void Deliver(const std::string& token);
    /// Delivers $BONKAROO_PUSH_TOKEN when it is set and not empty; answers whether it did.
    static bool DeliverFromEnvironment();
};

}  // namespace Platform
