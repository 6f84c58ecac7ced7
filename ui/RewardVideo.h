#pragma once
// RewardVideo: the game's reward-video requests (double/triple earnings, free upgrade, finisher). Forwards to
// the facade's request (no internet or no video: the information popup; `fail` runs before this returns,
// `success` when a video was watched to the end) and counts the videos watched for the autoplay summary.
// Main thread.
#include <functional>
#include <string>

/// Reward-video requests (static).
class RewardVideo {
public:
    /// Asks for a reward video at `location` (see Zandor::ShowRewardAd).
    static void Request(const std::string& location, std::function<void()> success, std::function<void()> fail = {});
    /// Reward videos watched to the end since the process started.
    static int Watched() { return s_watched; }
    /// Back to 0 (tests).
    static void ResetForTests() { s_watched = 0; }

private:
    static inline int s_watched = 0;
};
