#pragma once
// The outcome of a rewarded video, as the ads service reports it to whoever asked for the video.
namespace ZDAds::Ads {

/// Result of a rewarded video. Values are fixed (they reach analytics as numbers).
enum class VideoResult : int {
    Failed = 0,            ///< the video could not be shown
    FailedNoInternet = 1,  ///< it could not be shown because the device is offline
    Skipped = 2,           ///< the player closed it before the reward
    Finished = 3,          ///< watched to the end: grant the reward
};

}  // namespace ZDAds::Ads
