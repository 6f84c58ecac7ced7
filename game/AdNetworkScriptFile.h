#pragma once
// The simulated ad network's script as a JSON file (`bonkaroo --ads FILE`). Every key is optional; a
// missing key keeps the default network's value (platform/AdMediation.h):
//
//   {
//     "seed": 7,                                   // seed of the fill and latency draws
//     "interstitial": {"fillRate": 1.0, "latencyMs": [100, 400], "loadErrorCode": 509,
//                      "showFailRate": 0.0, "showErrorCode": 510, "durationMs": 3000, "neverEnds": false},
//     "rewarded":     { ...the same keys... },     // durationMs: the video's length
//     "banner":       {"fillRate": 0.95, "latencyMs": 300},
//     "rewardTiming": "before_close",              // "after_close" or "never"
//     "rewardDelayMs": 1000,                       // after_close: the reward this long after the close
//     "cappedPlacements": ["reward_upgrade"]
//   }
//
// "latencyMs" is a fixed number or [min, max]. Unknown keys and values of the wrong type are errors (a
// misspelt key would otherwise silently test the default network). Stateless; any thread.
#include <string>

#include "platform/AdMediation.h"

/// Reads ad-network scripts.
class AdNetworkScriptFile {
public:
    /// Parses `text` into `out` (starting from the defaults). False with a one-line `error` on bad input.
    static bool Parse(const std::string& text, Platform::AdNetworkScript& out, std::string& error);
    /// Reads and parses the file at `path`. False with `error` naming the file on failure.
    static bool Load(const std::string& path, Platform::AdNetworkScript& out, std::string& error);
};
