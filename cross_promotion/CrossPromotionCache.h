#pragma once
// CrossPromotionCache: promotion videos downloaded into the app's persistent data folder and remembered in
// a list file.
//
//   <data>/crossPromoCachedList                  the list: one entry per cached video (URL, time stamp, format)
//   <data>/crossPromoCachedVideo<MD5>.<format>   one video; MD5 = CalculateMD5Hash(URL), format = its extension
//
// The list is written whole (durably: temporary file, rename) on every change and read whole by Init, which
// the manager calls whenever a promotion list arrives. A cached entry whose file has gone is dropped on the
// next lookup, so the video is fetched again.
//
// Downloads: CacheVideo starts one unless the URL is cached or already downloading (a media download,
// refused whole above the engine's media size cap). The bytes go to a
// temporary file that is renamed into place once complete, so a video file is either whole or absent. A
// URL whose extension is not a short run of letters and digits naming a known video format is refused
// before it can name a file (it is logged; the views then show the still image). Failures leave no entry;
// the next CacheVideo tries again. Downloads are routines on the kit's RoutineHost that poll the engine's
// web request every frame.
//
// Ownership: owned by the manager, shared with its locations. Main thread only.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Routine.h"

namespace ZDCrossPromotion::CrossPromotion {

/// One cached video as the list file keeps it.
struct CPCacheData {
    std::string URL;        ///< where it was downloaded from
    int64_t timeStamp = 0;  ///< epoch seconds of the download or the last use
    std::string format;     ///< the file extension
    friend bool operator==(const CPCacheData&, const CPCacheData&) = default;
};

/// The promotion video cache.
class CrossPromotionCache {
public:
    /// The list file's name, appended to the persistent data folder.
    static constexpr const char* CACHE_LIST_FILE = "/crossPromoCachedList";
    /// The start of a video file's name, appended to the persistent data folder.
    static constexpr const char* CACHE_VIDEO_FILE = "/crossPromoCachedVideo";

    CrossPromotionCache() = default;
    ~CrossPromotionCache();
    CrossPromotionCache(const CrossPromotionCache&) = delete;
    CrossPromotionCache& operator=(const CrossPromotionCache&) = delete;

    /// Reads the list file (missing or unreadable: an empty list).
    void Init();
    /// Starts downloading `url` unless it is empty, cached (its time stamp is refreshed) or downloading.
    void CacheVideo(const std::string& url);
    /// True when an entry for `url` has an existing file; with `updateTimeStamp` its time stamp becomes now.
    /// Entries for `url` whose file is missing are removed (and the list saved).
    bool IsVideoCached(const std::string& url, bool updateTimeStamp);
    /// The video file of `url` when it is cached and present, else none.
    std::optional<std::string> GetCachedVideo(const std::string& url);

    /// The file a video of `url` with extension `format` is stored in.
    static std::string VideoFilePath(const std::string& url, const std::string& format);
    /// The extension of `url` (the text after the last "." of its path; query and fragment left out) when it
    /// is 1–5 letters or digits naming a known video format, lower-cased; none otherwise.
    static std::optional<std::string> VideoFormat(const std::string& url);

    /// The entries as last read or written.
    const std::vector<CPCacheData>& Entries() const { return m_cachedList; }
    /// True while `url` downloads.
    bool IsDownloading(const std::string& url) const { return m_downloading.count(url) > 0; }

private:
    Engine::Routine Download(std::string url, std::string format);
    void SaveList();

    std::vector<CPCacheData> m_cachedList;
    std::set<std::string> m_downloading;
    std::vector<Engine::RoutineHandle> m_routines;
};

}  // namespace ZDCrossPromotion::CrossPromotion
