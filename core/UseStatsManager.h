#pragma once
// UseStatsManager: how the player uses the app. Counts process starts (boots), sessions (resumes) and plays,
// remembers the install time and the versions seen, and measures foreground time. The counters live in the
// save store's "BUCKET_USE_STATS" bucket and reach disk with the store's next flush (start-up calls this
// manager's pause handling just before the store's own, so both land in the same flush).
//
// A session runs from a resume (or from construction, for the first one) to the next pause. On a pause the
// "session_length" analytics event is sent when the session lasted more than SESSION_EVENT_MIN_MS, with the
// names of the top-most visible popup and screen of the core UI canvas when there is one.
//
// Without a save store every counter reads 0 and nothing is stored. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AnalyticsParam.h"

namespace Engine {
class Canvas;
class GameObject;
}  // namespace Engine

namespace ZDCore {

class SaveDataManager;

/// The best-visible-UI candidate of the session event: sorting layer value and order of its canvas, and
/// the object's name.
struct VisibleAnalyticItem {
    int layerValue = 0;    ///< sorting layer value of the canvas it draws in
    int sortOrder = 0;     ///< sorting order of that canvas
    std::string itemName;  ///< the candidate object's name
};

/// Use statistics. Ownership: owned by Bootstrap; refers to the save store it was initialised with.
class UseStatsManager {
public:
    /// Sessions shorter than this (ms, inclusive) send no session event.
    static constexpr int64_t SESSION_EVENT_MIN_MS = 1000;
    /// Name of the session event.
    static constexpr const char* SESSION_EVENT = "session_length";

    /// Tells whether a UI object is a popup (the popup framework installs the test; none: no popups).
    using PopUpTest = std::function<bool(const Engine::GameObject&)>;

    /// Starts the first session now.
    UseStatsManager();

    /// Boot bookkeeping (install time, boot counts, versions); `saveDataManager` may be null. Call once.
    void Initialise(SaveDataManager* saveDataManager);
    /// Session bookkeeping: resuming (false) counts a session and restarts the session clock; pausing (true)
    /// stores the time stamp and the accumulated time, then sends the session event.
    void DoOnApplicationPause(bool paused);
    /// Quitting ends the running session as a pause does (time stamp, accumulated time, session event), so
    /// the next start knows how long the player was away; nothing when the app was paused already.
    void DoOnApplicationQuit();
    /// One more play: this boot's and the stored total.
    void RecordANewPlay();

    /// Plays ever recorded (0 without a store).
    int GetTotalNumberOfPlays() const;
    /// Process starts (0 without a store).
    int GetNumberOfBoots() const;
    /// Sessions (0 without a store).
    int GetNumberOfSessions() const;
    /// Interstitials closed (written by the ads service; 0 without a store).
    int GetInterstitialsWatched() const;
    /// Plays since the process started.
    int GetNumberOfPlaysThisBoot() const { return m_gamesPlayedThisBoot; }
    /// Epoch ms of the first start (0 without a store).
    int64_t GetInstallTime() const;
    /// ms since the first start.
    int64_t GetTimeSinceInstallTime() const;
    /// Epoch ms the current session started.
    int64_t GetSessionStartTime() const { return m_sessionStartTime; }
    /// ms since the current session started.
    int64_t GetTimeSinceSessionStartTime() const;
    /// Stored foreground time up to the last pause plus the current session's, in ms.
    int64_t GetAccumulativeSessionTime() const;
    /// GetAccumulativeSessionTime() / 1000 (whole seconds).
    int64_t GetAccumulativeSessionTimeSeconds() const { return GetAccumulativeSessionTime() / 1000; }
    /// Epoch ms of the last pause (0 when none).
    int64_t GetLastSessionFinishedTimeStamp() const;
    /// True when the version of the first start differs from the running one.
    bool GetHasBeenUpdated() const;

    /// The running application version ("1.1.5.1182").
    static std::string GetApplicationVersion();

    /// The session event's parameters for a session from `start` to `now` (epoch ms), or nullopt when it
    /// is too short to report. `canvas` (may be null) supplies the visible popup and screen names.
    static std::optional<ZDAnalytics::Analytics::AnalyticsParams> BuildSessionEvent(int64_t start, int64_t now,
                                                                                   bool adShowing,
                                                                                   const Engine::Canvas* canvas,
                                                                                   const PopUpTest& isPopUp);
    /// The best popup and screen candidates among `canvas`'s direct children (see the file comment of
    /// UseStatsManager.cpp for the rules).
    static void FindBestVisible(const Engine::Canvas& canvas, const PopUpTest& isPopUp,
                                std::optional<VisibleAnalyticItem>& bestPopUp,
                                std::optional<VisibleAnalyticItem>& bestScreen);

    /// Installs the popup test used by the session event (the popup framework calls this at start-up).
    static void SetPopUpTest(PopUpTest test);

    /// The parameters of the last session event sent this run (diagnostics and tests), or nullopt.
    const std::optional<ZDAnalytics::Analytics::AnalyticsParams>& GetLastSessionEvent() const { return m_lastSessionEvent; }

private:
    int GetStoredInt(std::string_view key) const;

    SaveDataManager* m_saveDataManager = nullptr;
    int m_gamesPlayedThisBoot = 0;
    int64_t m_sessionStartTime = 0;
    bool m_sessionEnded = false;  ///< paused (or quit) since the last resume
    std::optional<ZDAnalytics::Analytics::AnalyticsParams> m_lastSessionEvent;
};

}  // namespace ZDCore
