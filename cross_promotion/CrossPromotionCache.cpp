/*
 * Keeps promotion videos on disk and a list that says which URL each belongs to. CacheVideo
 * filters requests and starts a Download routine; the routine stores the file, then the entry,
 * then the list. Lookups trust an entry only if its file exists, and drop it otherwise. The
 * in-memory list, the set of URLs in progress and the routine handles are shared by these methods
 * without locks, so they must stay on one thread.
 */
#include "cross_promotion/CrossPromotionCache.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <memory>

#include "core/Crypto.h"
#include "core/Debugger.h"
#include "core/DurableFile.h"
#include "core/JsonSerializer.h"
#include "core/RoutineHost.h"
#include "core/TimeUtils.h"
#include "engine/Application.h"
#include "engine/web/WebRequest.h"

namespace ZDCrossPromotion::CrossPromotion {

namespace {

using ZDCore::Utils::JsonList;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

int64_t NowSeconds() { return ZDCore::Utils::TimeUtils::GetEpochTimeMills() / 1000; }

std::string ListPath() { return Engine::Application::PersistentDataPath() + CrossPromotionCache::CACHE_LIST_FILE; }

// What the engine's decoder plays (MP4 and its relatives, WebM and Matroska).
constexpr std::array<std::string_view, 5> VIDEO_FORMATS = {"mp4", "m4v", "mov", "webm", "mkv"};
// Checked before the list of formats; the longest name listed has four characters, so this bound
// turns away long endings early without excluding a listed one.
constexpr size_t MAX_FORMAT_LENGTH = 5;

}  // namespace

// A waiting Download goes on to use this object's members, so its routine must be stopped before
// they are gone.
CrossPromotionCache::~CrossPromotionCache() {
    for (Engine::RoutineHandle handle : m_routines) ZDCore::RoutineHost::Stop(handle);
}

void CrossPromotionCache::Init() {
    // Cleared first, so a repeated call replaces the entries instead of adding to them, and each
    // early return below leaves an empty list.
    m_cachedList.clear();
    std::optional<std::string> text = ZDCore::Utils::DurableFile::Read(ListPath());
    if (!text) return;
    bool ok = false;
    JsonValue json = JSON::JsonDecode(*text, ok);
    const JsonList* list = ok ? json.TryList() : nullptr;
    if (list == nullptr) {
        ZDCore::Debugger::Warning("the cached promotion list is not readable; starting an empty one",
                                  ZDCore::Subsystem::CrossPromotion);
        return;
    }
    for (const JsonValue& entry : *list) {
        const JsonTable* table = entry.TryTable();
        if (table == nullptr) continue;
        CPCacheData data{table->GetString("URL"), table->GetInt64("timeStamp"), table->GetString("format")};
        // An entry whose format would not name a video file of ours cannot be ours: skip it.
        if (data.URL.empty() || VideoFormat(data.URL) != data.format) continue;
        m_cachedList.push_back(std::move(data));
    }
}

// A failed write is logged and the entries in memory stay as they are; the next successful save
// writes them all.
void CrossPromotionCache::SaveList() {
    JsonList list;
    for (const CPCacheData& data : m_cachedList)
        list.emplace_back(JsonTable{{"URL", data.URL}, {"timeStamp", data.timeStamp}, {"format", data.format}});
    std::optional<std::string> text = JSON::JsonEncode(JsonValue(std::move(list)));
    std::string error;
    if (!text || !ZDCore::Utils::DurableFile::Replace(ListPath(), *text, error))
        ZDCore::Debugger::Warning("cannot write the cached promotion list: " + error, ZDCore::Subsystem::CrossPromotion);
}

// Example: "clips/Intro.MP4?v=2" is cut to "clips/Intro.MP4", the text after the last dot is
// "MP4", and the result is "mp4".
std::optional<std::string> CrossPromotionCache::VideoFormat(const std::string& url) {
    const std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string format = path.substr(dot + 1);
    if (format.empty() || format.size() > MAX_FORMAT_LENGTH) return std::nullopt;
    for (char& c : format) {
        // Also rejects a dot that belongs to a folder: "a.b/mp4" yields "b/mp4", which passes the
        // length check but fails on the slash. The cast is needed because isalnum is undefined for
        // negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (std::find(VIDEO_FORMATS.begin(), VIDEO_FORMATS.end(), format) == VIDEO_FORMATS.end()) return std::nullopt;
    return format;
}

// The name depends on the whole URL, query included, so two URLs that differ only in their query
// get separate files.
std::string CrossPromotionCache::VideoFilePath(const std::string& url, const std::string& format) {
    return Engine::Application::PersistentDataPath() + CACHE_VIDEO_FILE +
           ZDCore::Utils::Encryption::CalculateMD5Hash(url) + "." + format;
}

void CrossPromotionCache::CacheVideo(const std::string& url) {
    // The cache check has side effects: it refreshes the time stamp of a present video and drops
    // an entry whose file has gone, which lets the download below go ahead.
    if (url.empty() || IsVideoCached(url, true) || IsDownloading(url)) return;
    std::optional<std::string> format = VideoFormat(url);
    if (!format) {
        ZDCore::Debugger::Warning("promotion video " + url + " is not of a known video format; not downloaded",
                                  ZDCore::Subsystem::CrossPromotion);
        return;
    }
    // Marked before the start because Download removes the mark itself; setting it afterwards
    // could leave a mark behind for a download that had already ended.
    m_downloading.insert(url);
    Engine::RoutineHandle handle = ZDCore::RoutineHost::Start(Download(url, *format));
    if (handle) {
        m_routines.push_back(handle);
    } else {
        // Without this the URL would count as downloading for good and later calls would skip it.
        m_downloading.erase(url);  // no world to run the download in
    }
}

// The strings are taken by value so that they live in the coroutine frame; references to the
// caller's strings could dangle after the wait.
Engine::Routine CrossPromotionCache::Download(std::string url, std::string format) {
    std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::GetMedia(url);
    request->Send();
    // The predicate captures a plain pointer: the frame's `request` keeps the request alive, and a capture
    // with a destructor inside a co_await temporary is not safe with this compiler (see Routine.h).
    const Engine::WebRequest* pending = request.get();
    co_await Engine::WaitUntil([pending] { return pending->IsDone(); });
    // Unmarked before the result is looked at, so each failure exit below leaves the URL free for
    // another try.
    m_downloading.erase(url);
    // Drops the handles of routines that have ended, so the list does not grow with each download.
    m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(),
                                    [](Engine::RoutineHandle h) { return !ZDCore::RoutineHost::IsRunning(h); }),
                     m_routines.end());
    const Engine::WebResponse& response = request->Response();
    if (response.result != Engine::WebResult::Success) {
        ZDCore::Debugger::Warning("promotion video " + url + " not downloaded: " + response.error,
                                  ZDCore::Subsystem::CrossPromotion);
        co_return;
    }
    std::string error;
    // The file is stored before its entry is added, so a failed write leaves no new entry pointing
    // at it.
    if (!ZDCore::Utils::DurableFile::Replace(VideoFilePath(url, format), response.body, error)) {
        ZDCore::Debugger::Warning("cannot store promotion video " + url + ": " + error, ZDCore::Subsystem::CrossPromotion);
        co_return;
    }
    // Removes an older entry for the same URL so that the new one replaces it.
    m_cachedList.erase(std::remove_if(m_cachedList.begin(), m_cachedList.end(),
                                      [&](const CPCacheData& d) { return d.URL == url; }),
                       m_cachedList.end());
    m_cachedList.push_back({url, NowSeconds(), format});
    SaveList();
}

bool CrossPromotionCache::IsVideoCached(const std::string& url, bool updateTimeStamp) {
    bool missing = false;
    for (CPCacheData& data : m_cachedList) {
        if (data.URL != url) continue;
        if (ZDCore::Utils::DurableFile::Exists(VideoFilePath(data.URL, data.format))) {
            if (updateTimeStamp) {
                data.timeStamp = NowSeconds();
                SaveList();
            }
            return true;
        }
        // Removal waits until the loop is over, since erasing inside it would invalidate the
        // loop's iterators.
        missing = true;
    }
    // Reached when no entry for this URL has a file, so all of its entries can go.
    if (missing) {
        m_cachedList.erase(std::remove_if(m_cachedList.begin(), m_cachedList.end(),
                                          [&](const CPCacheData& d) { return d.URL == url; }),
                           m_cachedList.end());
        SaveList();
    }
    return false;
}

std::optional<std::string> CrossPromotionCache::GetCachedVideo(const std::string& url) {
    if (!IsVideoCached(url, false)) return std::nullopt;
    // Entries for one URL have the same format, because Init and CacheVideo both take it from
    // VideoFormat; they therefore share one path, and the first match is the file just found.
    for (const CPCacheData& data : m_cachedList)
        if (data.URL == url) return VideoFilePath(data.URL, data.format);
    return std::nullopt;
}

}  // namespace ZDCrossPromotion::CrossPromotion
