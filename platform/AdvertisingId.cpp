/*
 * Answers a request for the advertising identifier from a scripted value or, without one, from
 * environment variables. The values are fixed when the request is made, then handed to the
 * callback through the running App or directly. The script and the request counter are
 * function-local statics that last for the whole process.
 */
#include "platform/AdvertisingId.h"

#include <cstdlib>

#include "engine/App.h"

namespace Platform {

namespace {
struct Scripted {
    std::optional<std::string> id;
    bool tracking = true;
    std::string error;
};
Scripted& Answer() {
    static Scripted answer;
    return answer;
}
int& Requests() {
    static int n = 0;
    return n;
}
}  // namespace

void AdvertisingId::Request(Callback callback) {
    ++Requests();
    if (!callback) return;
    std::string id;
    bool tracking = true;
    // Read before the branch, so a scripted error also accompanies an id taken from the
    // environment.
    std::string error = Answer().error;
    if (Answer().id) {
        id = *Answer().id;
        tracking = Answer().tracking;
    } else {
        if (const char* env = std::getenv("BONKAROO_ADVERTISING_ID")) id = env;
        if (const char* env = std::getenv("BONKAROO_AD_TRACKING")) tracking = std::string(env) != "0";
    }
    // The lambda owns copies, so a later SetAnswerForTests does not change an answer already
    // posted.
    auto answer = [callback = std::move(callback), id, tracking, error] { callback(id, tracking, error); };
    if (Engine::App* app = Engine::App::Current())
        app->PostToMainThread(std::move(answer));
    else
        answer();
}

void AdvertisingId::SetAnswerForTests(std::optional<std::string> advertisingId, bool trackingEnabled, std::string error) {
    Answer() = Scripted{std::move(advertisingId), trackingEnabled, std::move(error)};
}

int AdvertisingId::RequestCount() { return Requests(); }

}  // namespace Platform
