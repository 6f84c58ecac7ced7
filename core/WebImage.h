#pragma once
// Web images: download a picture by URL, keep it in a memory cache (weakly) and a disk cache, and hand it
// to a callback as an Engine::Texture.
//
// A request (Request):
//   - an empty cancel key does nothing at all: no callback is ever made;
//   - memory hit (the texture is still alive somewhere): progress (1, done) and success before returning;
//   - disk hit ("CACHE" + image key in the temporary cache folder, younger than the cache time-out): the
//     file is read and decoded (no progress or failure callbacks on this path; a file that does not decode
//     falls back to a download);
//   - otherwise a download, stepped once per frame: progress every frame, then success (and the bytes are
//     written to the cache file), or failure with the download's error text, or "timeout" once
//     `requestTimeout` seconds (real time) have passed (−1 = never).
// Cancelling (CancelRequest) removes the cancel key's registrations. A load whose registration is gone
// makes no further callback of any kind (progress, success, failure), so an owner that cancels when it is
// destroyed never hears from it again; the download itself goes on and still fills both caches.
// Two loads of one URL under one cancel key share their registration: the first to finish reports.
//
// Pictures are decoded on a worker thread (the routine resumes with the texture a frame or more later); only
// PNG and JPEG are accepted, recognised by their signature, and at most Engine::Texture::MAX_SIDE pixels on a
// side (checked from the header before decoding); anything else fails as "cannot decode image: <reason>".
//
// Disk reads and writes are spread over frames: at most five are in flight (and so at most five start in a
// frame); the rest wait for the end of a frame.
//
// Threads: main thread only; the routines run on the kit's RoutineHost.
// Ownership: static state for the process; the memory cache holds weak references only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Routine.h"
#include "engine/Texture.h"

namespace Engine {
class WebRequest;
}

namespace ZDCore {

/// Progress of a load: 0..1 and whether it is done.
struct ProgressResponse {
    float progress = 0.f;
    bool isDone = false;
};

/// The web-image loader. Static only.
class WebImage {
public:
    /// Called with the loaded texture.
    using SuccessCallback = std::function<void(const std::shared_ptr<Engine::Texture>&)>;
    /// Called with the error text ("timeout" for a time-out).
    using FailedCallback = std::function<void(const std::string&)>;
    /// Called with the download's progress.
    using ProgressCallback = std::function<void(const ProgressResponse&)>;

    /// Shortest age, in seconds, at which a disk-cached image is fetched again.
    static constexpr int DEFAULT_CACHE_TIMEOUT = 4320;
    /// Disk operations allowed in flight (and so starting) per frame.
    static constexpr int MAX_IO_OPERATIONS_PER_FRAME = 5;

    /// Starts or answers a load (see the file comment). `requestTimeout` in seconds, −1 for none.
    static void Request(const std::string& url, SuccessCallback successCallback, FailedCallback failedCallback,
                        ProgressCallback progressCallback, const std::string& cancelKey, float requestTimeout = -1.f);
    /// Cancels every load registered under `key`.
    static void CancelRequest(const std::string& key);

    /// The 64-bit image key of a URL: a stable 32-bit hash of its first half (the first trunc(length × 0.5)
    /// bytes) in the upper bits, of the rest in the lower bits.
    static int64_t GetHashCodeInt64(const std::string& input);
    /// The cache file of an image key: <temporary cache folder>/CACHE<key>.
    static std::string CacheFilePath(int64_t key);
    /// The disk cache time-out in seconds: 4320, or the larger of 4320 and the settings' image cache
    /// time-out (ms / 1000) when the settings supply one.
    static int64_t GetCacheTimeoutSeconds();
    /// Where the settings' image cache time-out (ms) comes from; nullopt = no settings (the game-settings
    /// service installs it).
    static void SetCacheTimeoutSource(std::function<std::optional<int64_t>()> source);

    /// Disk operations in flight now.
    static int IOOperationsInFlight();
    /// True while (cancelKey, url) is registered.
    static bool IsRegistered(const std::string& cancelKey, const std::string& url);
    /// Forgets the memory cache and every registration (tests).
    static void ResetForTests();

private:
    struct Load {
        std::string url;
        int64_t key = 0;
        std::string cancelKey;
        SuccessCallback success;
        FailedCallback failed;
        ProgressCallback progress;
        float timeout = -1.f;
    };
    static Engine::Routine GetImage(Load load);
    static Engine::Routine LoadImageFromDiskInternal(Load load);
    static Engine::Routine SaveImage(std::string data, int64_t key);
    static void FinaliseTexture(const Load& load, const std::shared_ptr<Engine::Texture>& texture);
    static void AddImageToCache(int64_t key, const std::shared_ptr<Engine::Texture>& texture);
    static void AddRequest(const std::string& cancelKey, int64_t key, std::shared_ptr<Engine::WebRequest> handle);
    static bool RemoveRequest(const std::string& cancelKey, int64_t key);
    static bool Registered(const std::string& cancelKey, int64_t key);

    static std::map<int64_t, std::weak_ptr<Engine::Texture>> s_cachedImages;
    static std::map<std::string, std::map<int64_t, std::shared_ptr<Engine::WebRequest>>> s_onGoingRequests;
    static int s_IO_OperationsCounter;
};

}  // namespace ZDCore
