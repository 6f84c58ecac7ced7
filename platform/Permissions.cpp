/*
 * Simulates run-time permissions with a set of granted names, a request count per name and one
 * scripted answer. A request raises the count and, if the answer is yes, adds the name to the set
 * that HasUserAuthorizedPermission consults.
 */
#include "platform/Permissions.h"

#include <map>
#include <set>

#include "engine/Log.h"

namespace Platform {
namespace {

struct State {
    std::set<std::string> granted;
    std::map<std::string, int> requests;
    bool grantOnRequest = true;
};

State& TheState() {
    static State state;
    return state;
}

}  // namespace

bool Permissions::HasUserAuthorizedPermission(const std::string& permission) {
    return TheState().granted.count(permission) > 0;
}

void Permissions::RequestUserPermission(const std::string& permission) {
    State& s = TheState();
    ++s.requests[permission];
    // A declined request leaves an earlier grant in place; SetGranted with false or Reset takes it
    // away.
    if (s.grantOnRequest) s.granted.insert(permission);
    Engine::Log::Write(Engine::LogSeverity::Message, "Platform",
                       "permission " + permission + (s.grantOnRequest ? " requested: granted" : " requested: declined"));
}

void Permissions::SetGranted(const std::string& permission, bool granted) {
    if (granted)
        TheState().granted.insert(permission);
    else
        TheState().granted.erase(permission);
}

void Permissions::SetGrantOnRequest(bool grant) { TheState().grantOnRequest = grant; }

int Permissions::RequestCount(const std::string& permission) {
    auto& r = TheState().requests;
    // Uses find rather than operator[], so asking about a name that was never requested adds no
    // entry.
    auto it = r.find(permission);
    return it == r.end() ? 0 : it->second;
}

void Permissions::Reset() { TheState() = State{}; }

}  // namespace Platform
