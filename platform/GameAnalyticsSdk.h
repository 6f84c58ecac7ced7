#pragma once
// Stand-in for the game-analytics SDK: only its start is used. The call is logged (AnalyticsSdkLog,
// "gameanalytics").
namespace Platform {

/// The game-analytics SDK (static). Main thread.
class GameAnalyticsSdk {
public:
    /// Starts the SDK.
    static void Initialize();
};

}  // namespace Platform
