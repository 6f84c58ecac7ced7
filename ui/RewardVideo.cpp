/*
 * Forwards reward-ad requests to Zandor, wrapping success so the watched count rises before the
 * caller's callback runs.
 */
#include "ui/RewardVideo.h"

#include "core/Zandor.h"

void RewardVideo::Request(const std::string& location, std::function<void()> success, std::function<void()> fail) {
    Zandor::ShowRewardAd(
        location,
        [success = std::move(success)] {
            ++s_watched;
            if (success) success();
        },
        std::move(fail));
}
