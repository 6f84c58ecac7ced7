#pragma once
// Page files of analytics batches made while the player has no id: page n is "cached_analytics_" n in
// the persistent data folder (one JSON array of event records), the count in the preference
// "num_analytics_pages". Each game-settings update (and the player id arriving) sends every page as one
// batch, but only once there is a player id: a batch queued without one would be dropped by the backend
// client. A page is written atomically; a page that is not a JSON array is logged and removed.
//
// Ownership: owned by its NimboProvider; subscribed to the settings event for its lifetime only (a
// replaced storage stops listening). Main thread.
#include <cstdint>
#include <functional>
#include <string>

#include "core/Json.h"

namespace ZDAnalytics::Analytics {

/// The analytics page files.
class AnalyticLocalStorage {
public:
    static constexpr const char* PREFS_KEY = "num_analytics_pages";
    static constexpr const char* SAVE_FILE = "cached_analytics_";

    AnalyticLocalStorage() = default;
    ~AnalyticLocalStorage();
    AnalyticLocalStorage(const AnalyticLocalStorage&) = delete;
    AnalyticLocalStorage& operator=(const AnalyticLocalStorage&) = delete;

    /// Reads the page count and starts listening to settings updates. `playerId` answers the current
    /// player id ("" while there is none).
    void Init(std::function<std::string()> playerId);
    /// Writes `events` as the next page.
    void SaveEvents(const ZDCore::Utils::JsonList& events);
    /// Sends every page (see the file comment), then the count is 0.
    void GotUserID();
    /// Pages written and not sent.
    int32_t GetNumPages() const { return m_numPages; }
    /// The path of page `n`.
    static std::string PagePath(int32_t n);

private:
    int32_t m_numPages = 0;
    std::function<std::string()> m_playerId;
};

}  // namespace ZDAnalytics::Analytics
