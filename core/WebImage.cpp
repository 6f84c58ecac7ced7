/*
 * Finds the picture for a URL in the memory cache, a fresh enough cache file or a download, and
 * hands the texture to callbacks. Request picks the source and starts one routine; a disk load
 * that yields no texture goes on to the download routine. Both deliver through FinaliseTexture,
 * and a download is saved to disk after that. The registration map ties them together: a routine
 * calls back only while its cancel key and image key are in it, and removing that entry gives the
 * right to make the final call. A shared counter limits disk work.
 */
#include "core/WebImage.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "core/Debugger.h"
#include "core/RoutineHost.h"
#include "engine/Application.h"
#include "engine/Time.h"
#include "engine/web/WebRequest.h"

namespace ZDCore {

std::map<int64_t, std::weak_ptr<Engine::Texture>> WebImage::s_cachedImages;
// The presence of an entry carries the meaning: both load routines register a null handle, so test
// for the key and not for the pointer.
std::map<std::string, std::map<int64_t, std::shared_ptr<Engine::WebRequest>>> WebImage::s_onGoingRequests;
int WebImage::s_IO_OperationsCounter = 0;

namespace {

// Built on first use, so a source can be installed even while other files' static objects are
// still being constructed.
std::function<std::optional<int64_t>()>& CacheTimeoutSource() {
    static std::function<std::optional<int64_t>()> source;
    return source;
}

// FNV-1a over the bytes: stable across runs and builds.
uint32_t Hash32(std::string_view text) {
    // The result names files on disk, so changing these constants or the order of the two steps
    // would orphan the existing cache files. Empty text returns the starting value.
    uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Stops exceptions here because the routines call it between taking and releasing state: one
// escaping from a success callback would skip the decrement of the disk counter and lose that slot
// for good.
template <class F, class... A>
void Report(const F& callback, A&&... args) {
    if (!callback) return;
    try {
        callback(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        Debugger::Error(std::string("web image callback threw: ") + e.what());
    } catch (...) {
        Debugger::Error("web image callback threw");
    }
}

// An existing but empty file gives an empty string, not nullopt, so it still goes to the decoder.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Written beside the target and renamed over it, so a reader never sees half a picture.
bool WriteFileReplacing(const std::string& path, const std::string& data) {
    // The same folder as the target, so the rename stays within one file system.
    const std::string temp = path + ".part";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

// Age of a file in seconds, on the file system's own clock; nullopt when it does not exist.
std::optional<double> FileAgeSeconds(const std::string& path) {
    std::error_code ec;
    auto written = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return std::chrono::duration<double>(std::filesystem::file_time_type::clock::now() - written).count();
}

// A decode takes up to tens of milliseconds for a large picture: it runs on a worker, never in a frame.
Engine::WorkerTask<std::pair<std::shared_ptr<Engine::Texture>, std::string>> DecodeOnWorker(std::string bytes) {
    // The closure owns the bytes, so the worker does not depend on the caller's buffer.
    return Engine::RunOnWorker([bytes = std::move(bytes)] {
        std::string reason;
        std::shared_ptr<Engine::Texture> texture = Engine::Texture::Decode(bytes, &reason);
        return std::pair{std::move(texture), std::move(reason)};
    });
}

}  // namespace

// Example: for "abcde", 5 × 0.5 truncates to 2, so "ab" makes the upper half and "cde" the lower.
// A one-character input has an empty first half.
int64_t WebImage::GetHashCodeInt64(const std::string& input) {
    auto n = static_cast<std::size_t>(static_cast<float>(input.size()) * 0.5f);
    // Held in 64 bits so that the shift by 32 keeps the hash.
    uint64_t upper = Hash32(std::string_view(input).substr(0, n));
    uint64_t lower = Hash32(std::string_view(input).substr(n));
    return static_cast<int64_t>((upper << 32) | lower);
}

// The key is signed, so a name can contain a minus, as in "CACHE-42".
std::string WebImage::CacheFilePath(int64_t key) {
    return Engine::Application::TemporaryCachePath() + "/CACHE" + std::to_string(key);
}

void WebImage::SetCacheTimeoutSource(std::function<std::optional<int64_t>()> source) {
    CacheTimeoutSource() = std::move(source);
}

// The settings can only lengthen the time-out: 7,200,000 ms gives 7200 s, while 60,000 ms gives 60
// and the result stays 4320.
int64_t WebImage::GetCacheTimeoutSeconds() {
    int64_t seconds = DEFAULT_CACHE_TIMEOUT;
    if (const auto& source = CacheTimeoutSource())
        if (std::optional<int64_t> ms = source()) seconds = std::max<int64_t>(seconds, *ms / 1000);
    return seconds;
}

void WebImage::Request(const std::string& url, SuccessCallback successCallback, FailedCallback failedCallback,
                       ProgressCallback progressCallback, const std::string& cancelKey, float requestTimeout) {
    if (cancelKey.empty()) return;
    const int64_t key = GetHashCodeInt64(url);
    if (auto it = s_cachedImages.find(key); it != s_cachedImages.end()) {
        // Locking gives a strong reference, which keeps the texture alive through both callbacks
        // even if its last owner lets go meanwhile.
        if (std::shared_ptr<Engine::Texture> texture = it->second.lock()) {
            Report(progressCallback, ProgressResponse{1.f, true});
            Report(successCallback, texture);
            return;
        }
    }
    Load load{url, key, cancelKey, std::move(successCallback), std::move(failedCallback), std::move(progressCallback),
              requestTimeout};
    std::optional<double> age = FileAgeSeconds(CacheFilePath(key));
    if (age && *age < static_cast<double>(GetCacheTimeoutSeconds()))
        RoutineHost::Start(LoadImageFromDiskInternal(std::move(load)));
    else
        RoutineHost::Start(GetImage(std::move(load)));
}

Engine::Routine WebImage::GetImage(Load load) {
    std::shared_ptr<Engine::WebRequest> download = Engine::WebRequest::GetMedia(load.url);
    download->Send();
    // From here on CancelRequest can silence this load; each later report first checks that the
    // entry is still there.
    AddRequest(load.cancelKey, load.key, nullptr);
    float elapsed = 0.f;
    co_await Engine::NextFrame();
    while (true) {
        // Unscaled time, so the time-out keeps running when game time is slowed or stopped.
        elapsed += Engine::Time::unscaledDeltaTime();
        const bool done = download->IsDone();
        // After a cancel nothing reaches the caller any more; the download still fills the caches.
        if (Registered(load.cancelKey, load.key))
            Report(load.progress, ProgressResponse{done ? 1.f : download->DownloadProgress(), done});
        if (done) {
            // The reference stays valid across the waits below because this routine holds the
            // download until it returns.
            const Engine::WebResponse& response = download->Response();
            if (response.result != Engine::WebResult::Success) {
                if (RemoveRequest(load.cancelKey, load.key)) Report(load.failed, response.error);
                co_return;
            }
            auto decode = DecodeOnWorker(response.body);
            auto [texture, reason] = co_await decode;
            if (!texture) {
                if (RemoveRequest(load.cancelKey, load.key)) Report(load.failed, "cannot decode image: " + reason);
                co_return;
            }
            // Reported before saving, so the caller does not wait for a free disk slot.
            FinaliseTexture(load, texture);
            co_await SaveImage(response.body, load.key);
            RemoveRequest(load.cancelKey, load.key);
            co_return;
        }
        // Tested after the finished case, so a download that completes in the very frame the limit
        // passes still succeeds. The limit must be exceeded: with 10, an elapsed time of exactly
        // 10 waits another frame. Decoding time is not counted.
        if (load.timeout != -1.f && elapsed > load.timeout) {
            if (RemoveRequest(load.cancelKey, load.key)) Report(load.failed, std::string("timeout"));
            co_return;
        }
        co_await Engine::NextFrame();
    }
}

// The slot is held from the read through the decode to the end of the frame. The limit is tested
// again after each wait, since another waiting routine may have taken the free slot first.
Engine::Routine WebImage::LoadImageFromDiskInternal(Load load) {
    while (s_IO_OperationsCounter >= MAX_IO_OPERATIONS_PER_FRAME) co_await Engine::EndOfFrame();
    AddRequest(load.cancelKey, load.key, nullptr);
    ++s_IO_OperationsCounter;
    std::optional<std::string> bytes = ReadFile(CacheFilePath(load.key));
    std::shared_ptr<Engine::Texture> texture;
    if (bytes) {
        auto decode = DecodeOnWorker(std::move(*bytes));
        texture = (co_await decode).first;
    }
    if (texture) FinaliseTexture(load, texture);
    co_await Engine::EndOfFrame();
    // Released before a fallback download starts, because saving that download needs a slot of its
    // own.
    --s_IO_OperationsCounter;
    // A cache file that cannot be read or decoded is fetched again, unless the load was cancelled meanwhile.
    if (!texture && Registered(load.cancelKey, load.key)) RoutineHost::Start(GetImage(std::move(load)));
}

// Takes the bytes by value, so they live in the routine while it waits for a slot.
Engine::Routine WebImage::SaveImage(std::string data, int64_t key) {
    while (s_IO_OperationsCounter >= MAX_IO_OPERATIONS_PER_FRAME) co_await Engine::EndOfFrame();
    ++s_IO_OperationsCounter;
    // A failed write is only logged: the texture has already been delivered, and the slot is still
    // released below.
    if (!WriteFileReplacing(CacheFilePath(key), data))
        Debugger::Warning("web image: cannot write the cache file " + CacheFilePath(key));
    co_await Engine::EndOfFrame();
    --s_IO_OperationsCounter;
}

// The entry is removed before the callback runs, so the load no longer counts as registered inside
// it. The texture is cached even when the load was cancelled.
void WebImage::FinaliseTexture(const Load& load, const std::shared_ptr<Engine::Texture>& texture) {
    if (RemoveRequest(load.cancelKey, load.key)) Report(load.success, texture);
    AddImageToCache(load.key, texture);
}

// A live entry is kept, so when two loads of one URL finish, later requests share the first
// texture. Only an expired entry is replaced.
void WebImage::AddImageToCache(int64_t key, const std::shared_ptr<Engine::Texture>& texture) {
    auto it = s_cachedImages.find(key);
    if (it == s_cachedImages.end())
        s_cachedImages.emplace(key, texture);
    else if (it->second.expired())
        it->second = texture;
}

// A second load with the same pair overwrites the entry; no count is kept.
void WebImage::AddRequest(const std::string& cancelKey, int64_t key, std::shared_ptr<Engine::WebRequest> handle) {
    s_onGoingRequests[cancelKey][key] = std::move(handle);
}

// Returns true to one caller per registration, which is what limits a load to a single final
// callback. Groups left empty are dropped so that used cancel keys do not pile up.
bool WebImage::RemoveRequest(const std::string& cancelKey, int64_t key) {
    auto group = s_onGoingRequests.find(cancelKey);
    if (group == s_onGoingRequests.end()) return false;
    if (group->second.erase(key) == 0) return false;
    if (group->second.empty()) s_onGoingRequests.erase(group);
    return true;
}

// Uses find rather than indexing, so that asking does not create an empty group.
bool WebImage::Registered(const std::string& cancelKey, int64_t key) {
    auto group = s_onGoingRequests.find(cancelKey);
    return group != s_onGoingRequests.end() && group->second.count(key) != 0;
}

bool WebImage::IsRegistered(const std::string& cancelKey, const std::string& url) {
    return Registered(cancelKey, GetHashCodeInt64(url));
}

// Erasing the group is what silences its loads; each routine notices at its next registration
// check. An unknown key does nothing.
void WebImage::CancelRequest(const std::string& key) {
    auto group = s_onGoingRequests.find(key);
    if (group == s_onGoingRequests.end()) return;
    for (auto& [imageKey, handle] : group->second)
        if (handle && !handle->IsDone()) handle->Abort();
    s_onGoingRequests.erase(group);
}

int WebImage::IOOperationsInFlight() { return s_IO_OperationsCounter; }

// Call it with no load running: a routine still holding a disk slot would lower the counter below
// zero afterwards.
void WebImage::ResetForTests() {
    s_cachedImages.clear();
    s_onGoingRequests.clear();
    s_IO_OperationsCounter = 0;
}

}  // namespace ZDCore
