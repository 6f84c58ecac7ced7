/*
 * Keeps one process-wide list of owner and callback pairs, and hands each delivered token to the
 * callbacks in turn.
 */
#include "platform/PushToken.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace Platform {

namespace {
// The list is built on first use, so a listener may register even during static initialisation.
std::vector<std::pair<const void*, PushToken::Listener>>& Listeners() {
    static std::vector<std::pair<const void*, PushToken::Listener>> listeners;
    return listeners;
}
}  // namespace

void PushToken::AddListener(const void* owner, Listener listener) {
    if (listener) Listeners().emplace_back(owner, std::move(listener));
}

void PushToken::RemoveListener(const void* owner) {
    auto& list = Listeners();
    for (auto it = list.begin(); it != list.end();) it = it->first == owner ? list.erase(it) : std::next(it);
}

void PushToken::Deliver(const std::string& token) {
    // A listener removed during a delivery still gets this token, and one added meanwhile waits
    // for the next.
    auto snapshot = Listeners();  // a listener may remove itself
    for (auto& [owner, listener] : snapshot) listener(token);
}

bool PushToken::DeliverFromEnvironment() {
    const char* token = std::getenv("BONKAROO_PUSH_TOKEN");
    if (!token || !*token) return false;
    Deliver(token);
    return true;
}

}  // namespace Platform
