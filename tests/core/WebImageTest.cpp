// Web images over the in-process transport: memory and disk caches, downloads, failures, time-outs,
// cancelling (also through a destroyed BaseBehaviour) and the disk-operation budget.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "core/BaseBehaviour.h"
#include "core/WebImage.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/web/InProcessTransport.h"
#include "tests/core/KitFixture.h"
#include "tests/engine/TestImages.h"

using ZDCore::ProgressResponse;
using ZDCore::WebImage;

namespace {

// Loads images through `WebImage` with a transport that lives in the process, so a request stays
// pending until the test answers it. A request tries the memory cache, then a cache file that is
// young enough, then a download, and reports through callbacks registered under a cancel key.
// `Seen` records those callbacks for one load, and the fixture points the disk cache at the test's
// own folder and runs the frames that deliver results. Decoding happens on a worker thread, so
// tests wait for a condition where timing matters. `WebImage` keeps static state, which is reset
// around each test.
const std::string& PNG = BonkTest::PNG_2X1;

/// What one load reported, in order: "progress", "success", "failed:<text>".
struct Seen {
    std::vector<std::string> log;
    std::shared_ptr<Engine::Texture> texture;
    ProgressResponse lastProgress;

    WebImage::SuccessCallback Success() {
        // Each callback captures this object's address, so a `Seen` must neither move nor go away
        // while its load can still report.
        return [this](const std::shared_ptr<Engine::Texture>& t) {
            log.push_back("success");
            texture = t;
        };
    }
    WebImage::FailedCallback Failed() {
        return [this](const std::string& e) { log.push_back("failed:" + e); };
    }
    WebImage::ProgressCallback Progress() {
        return [this](const ProgressResponse& p) {
            // Progress is reported repeatedly while a load waits, so a run of reports is kept as
            // one entry. That makes the log independent of the number of frames run.
            if (log.empty() || log.back() != "progress") log.push_back("progress");
            lastProgress = p;
        };
    }
    // Compares whole entries, so a failure is counted only when its full text is given.
    int Count(const std::string& what) const { return static_cast<int>(std::count(log.begin(), log.end(), what)); }
};

class WebImageTest : public BonkTest::KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        // Set before a test can make a request, so cache files land in the fixture's folder and no
        // test finds another's images.
        Engine::Application::SetTemporaryCachePath(m_dir + "/cache");
        Engine::WebRequests::SetTransport(transport);
        WebImage::ResetForTests();
        app = std::make_unique<Engine::App>();
    }
    void TearDown() override {
        app.reset();
        WebImage::ResetForTests();
        // Needed besides ResetForTests, which leaves the time-out source in place; without this
        // line a source set by one test would change the cache age limit in the next.
        WebImage::SetCacheTimeoutSource(nullptr);
        Engine::WebRequests::SetTransport(nullptr);
        Engine::Application::SetTemporaryCachePath("");
        KitFixture::TearDown();
    }
    // Decodes run on a worker thread: each frame leaves it a moment to finish.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Simulated and real time are separate here: 60 calls advance the app by one second,
            // whatever the real time spent sleeping.
            app->Frame(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Frames until `done` holds (a decode on a loaded machine may take many frames); false after 10 s.
    bool FramesUntil(const std::function<bool()>& done) {
        // The deadline is in real time because the decode thread does not follow the app's clock.
        // `done` is tested before the first frame, so a condition that already holds costs no
        // frame.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Frames(1);
        }
        return true;
    }
    void Request(const std::string& url, Seen& seen, const std::string& cancelKey = "view", float timeout = -1.f) {
        WebImage::Request(url, seen.Success(), seen.Failed(), seen.Progress(), cancelKey, timeout);
    }
    // Takes the path from the same hash and path functions as the loader, so a planted file is
    // found under the name a request looks for.
    std::string FileOf(const std::string& url) { return WebImage::CacheFilePath(WebImage::GetHashCodeInt64(url)); }
    void WriteCacheFile(const std::string& url, const std::string& bytes, int ageSeconds) {
        std::filesystem::create_directories(std::filesystem::path(FileOf(url)).parent_path());
        // The temporary stream closes at the end of this statement. The bytes are therefore on
        // file before the next one sets the modification time; a later flush would make the file
        // look new again.
        std::ofstream(FileOf(url), std::ios::binary) << bytes;
        // The loader judges a cache file's age by its modification time, so moving that back makes
        // a file of any age without waiting.
        std::filesystem::last_write_time(
            FileOf(url), std::filesystem::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
    }

    // Shared, so the fixture can go on inspecting and answering requests after handing the
    // transport to WebRequests.
    std::shared_ptr<Engine::InProcessTransport> transport = std::make_shared<Engine::InProcessTransport>();
    std::unique_ptr<Engine::App> app;
};

}  // namespace

TEST_F(WebImageTest, ImageKeyIsStableAndSplitsTheUrlInHalves) {
    const std::string url = "https://cdn.example.com/promo/ad-17.png";
    // The second argument is a separate copy, which shows that the key depends on the characters
    // and not on the string object.
    EXPECT_EQ(WebImage::GetHashCodeInt64(url), WebImage::GetHashCodeInt64(std::string(url)));
    EXPECT_NE(WebImage::GetHashCodeInt64(url), WebImage::GetHashCodeInt64(url + "?v=2"));
    // Same first half, other second half: the upper 32 bits agree.
    int64_t a = WebImage::GetHashCodeInt64("abcdXXXX"), b = WebImage::GetHashCodeInt64("abcdYYYY");
    EXPECT_EQ(static_cast<uint64_t>(a) >> 32, static_cast<uint64_t>(b) >> 32);
    EXPECT_NE(a, b);
    // Keys are signed, so a negative one puts a minus sign in the file name.
    EXPECT_EQ(WebImage::CacheFilePath(-42), m_dir + "/cache/CACHE-42");
}

TEST_F(WebImageTest, EmptyCancelKeyNeverCallsBack) {
    Seen seen;
    Request("http://img.test/a.png", seen, "");
    Frames(5);
    // An empty key stops the request before the transport sees it, so there is no failure callback
    // either.
    EXPECT_TRUE(transport->Started().empty());
    EXPECT_TRUE(seen.log.empty());
}

TEST_F(WebImageTest, DownloadThenMemoryHitAnswersAtOnce) {
    Seen seen;
    Request("http://img.test/a.png", seen);
    // The download starts inside Request, before any frame has run.
    ASSERT_EQ(transport->Pending().size(), 1u);
    Frames(3);
    EXPECT_EQ(seen.log, (std::vector<std::string>{"progress"}));
    EXPECT_FALSE(seen.lastProgress.isDone);
    transport->RespondNext(200, PNG);
    EXPECT_TRUE(FramesUntil([&] { return seen.Count("success") == 1; }));
    EXPECT_EQ(seen.log, (std::vector<std::string>{"progress", "success"}));
    EXPECT_TRUE(seen.lastProgress.isDone);
    ASSERT_TRUE(seen.texture);
    EXPECT_EQ(seen.texture->width(), 2);
    EXPECT_EQ(seen.texture->height(), 1);
    // Two pixels of four bytes each, in red, green, blue, alpha order: opaque red, then blue at
    // alpha 128.
    EXPECT_EQ(seen.texture->pixels(), (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    EXPECT_TRUE(std::filesystem::exists(FileOf("http://img.test/a.png")));
    // The registration goes away once the result is delivered, so a later cancel of "view" has
    // nothing left to stop.
    EXPECT_FALSE(WebImage::IsRegistered("view", "http://img.test/a.png"));

    Seen again;
    Request("http://img.test/a.png", again, "other");
    EXPECT_EQ(again.log, (std::vector<std::string>{"progress", "success"}));  // before Request returned
    EXPECT_TRUE(again.lastProgress.isDone);
    EXPECT_FLOAT_EQ(again.lastProgress.progress, 1.f);
    // Both requests share one texture object; the memory hit makes no copy.
    EXPECT_EQ(again.texture, seen.texture);
    EXPECT_EQ(transport->Started().size(), 1u);

    // The memory cache is weak: once nobody holds the texture, the next request goes to the disk cache.
    std::weak_ptr<Engine::Texture> weak = seen.texture;
    // Both holders must let go. One remaining owner would keep the weak entry alive, and the
    // request below would be answered from memory.
    seen.texture.reset();
    again.texture.reset();
    EXPECT_TRUE(weak.expired());
    Seen fromDisk;
    Request("http://img.test/a.png", fromDisk);
    EXPECT_TRUE(fromDisk.log.empty());  // decoded on a worker: the answer comes in a later frame
    EXPECT_TRUE(FramesUntil([&] { return !fromDisk.log.empty(); }));
    EXPECT_EQ(fromDisk.log, (std::vector<std::string>{"success"}));  // no progress on the disk path
    EXPECT_EQ(transport->Started().size(), 1u);
}

TEST_F(WebImageTest, DiskHitWhenYoungerThanTheTimeoutElseDownloadedAgain) {
    // The default limit is 4320 s, so a file aged 60 s is used and one aged 4400 s is downloaded
    // again.
    WriteCacheFile("http://img.test/fresh.png", PNG, 60);
    WriteCacheFile("http://img.test/stale.png", PNG, 4400);
    Seen fresh, stale;
    Request("http://img.test/fresh.png", fresh);
    Request("http://img.test/stale.png", stale);
    EXPECT_TRUE(FramesUntil([&] { return !fresh.log.empty(); }));
    EXPECT_EQ(fresh.log, (std::vector<std::string>{"success"}));
    ASSERT_EQ(transport->Pending().size(), 1u);
    EXPECT_EQ(transport->Pending()[0]->Spec().url, "http://img.test/stale.png");
    const std::string newer = PNG;  // same picture, new download: the file is written again
    transport->RespondNext(200, newer);
    EXPECT_TRUE(FramesUntil([&] { return stale.Count("success") == 1; }));
    Frames(3);  // the cache file is written at the end of a frame
    EXPECT_EQ(stale.Count("success"), 1);
    // The file was planted 4400 s old, so an age under a minute proves that the download rewrote
    // it.
    auto age = std::filesystem::file_time_type::clock::now() - std::filesystem::last_write_time(FileOf("http://img.test/stale.png"));
    EXPECT_LT(std::chrono::duration<double>(age).count(), 60.0);

    // The settings may only lengthen the time-out.
    WebImage::SetCacheTimeoutSource([] { return std::optional<int64_t>(4000000); });
    EXPECT_EQ(WebImage::GetCacheTimeoutSeconds(), 4320);
    WebImage::SetCacheTimeoutSource([] { return std::optional<int64_t>(9000000); });
    EXPECT_EQ(WebImage::GetCacheTimeoutSeconds(), 9000);
    // Clears the loader's state but not the time-out source, so the 9000 s limit still applies.
    // The 5000 s old file below is therefore a hit, where the default would have fetched it again.
    WebImage::ResetForTests();
    WriteCacheFile("http://img.test/older.png", PNG, 5000);
    Seen older;
    Request("http://img.test/older.png", older);
    EXPECT_TRUE(FramesUntil([&] { return !older.log.empty(); }));
    EXPECT_EQ(older.log, (std::vector<std::string>{"success"}));
}

TEST_F(WebImageTest, UnreadableCacheFileFallsBackToADownload) {
    // At 10 s old the file passes the age check, so it is the failed decode that leads to the
    // download.
    WriteCacheFile("http://img.test/broken.png", "not a picture", 10);
    Seen seen;
    Request("http://img.test/broken.png", seen);
    EXPECT_TRUE(seen.log.empty());
    // The download starts only after the worker has given up on the file, so the test waits for
    // the request to appear before answering it.
    ASSERT_TRUE(FramesUntil([&] { return transport->Pending().size() == 1u; }));
    transport->RespondNext(200, PNG);
    EXPECT_TRUE(FramesUntil([&] { return seen.Count("success") == 1; }));
    EXPECT_EQ(seen.Count("success"), 1);
}

TEST_F(WebImageTest, FailuresAndTimeouts) {
    Seen missing, slow, patient, garbage, huge;
    Request("http://img.test/missing.png", missing);
    // The limit of 0.5 s falls within the 60 frames run below, which make one simulated second. A
    // negative limit, as for `patient`, means none.
    Request("http://img.test/slow.png", slow, "view", 0.5f);
    Request("http://img.test/patient.png", patient, "view", -1.f);
    Request("http://img.test/garbage.png", garbage);
    Request("http://img.test/huge.png", huge);
    transport->Respond(0, 404, "nope");
    // Answered requests leave the pending list. After the first answer it holds slow, patient,
    // garbage, huge, so index 2 is garbage; once that is gone, index 2 is huge.
    transport->Respond(2, 200, "<html>");  // garbage.png (index shifted by the first answer)
    // One byte over the cap, the smallest body that must be refused.
    transport->Respond(2, 200, std::string(Engine::WebRequest::MEDIA_MAX_BYTES + 1, 'x'));  // huge.png
    Frames(60);
    // An image over the media cap is refused, not kept in part.
    EXPECT_EQ(huge.log.back(), "failed:" + Engine::WebRequest::TooLargeError(Engine::WebRequest::MEDIA_MAX_BYTES));
    EXPECT_FALSE(std::filesystem::exists(FileOf("http://img.test/huge.png")));
    EXPECT_EQ(missing.log.back(), "failed:HTTP/1.1 404 Not Found");
    // Only the start of the message is fixed; the rest may vary with the decoder.
    EXPECT_EQ(garbage.log.back().rfind("failed:cannot decode image", 0), 0u);
    EXPECT_EQ(slow.log.back(), "failed:timeout");
    EXPECT_EQ(slow.Count("failed:timeout"), 1);
    EXPECT_EQ(patient.log, (std::vector<std::string>{"progress"}));
    EXPECT_FALSE(std::filesystem::exists(FileOf("http://img.test/missing.png")));
    Frames(600);  // ten more seconds: still waiting, no time-out
    EXPECT_EQ(patient.log, (std::vector<std::string>{"progress"}));
}

TEST_F(WebImageTest, CancelledLoadsCallNobodyButStillFillTheCaches) {
    Seen seen;
    Request("http://img.test/c.png", seen, "popup");
    Frames(2);
    // Cancelling drops the callbacks but not the transfer, which is why the answer below still
    // produces a cache file.
    WebImage::CancelRequest("popup");
    // Emptied after the cancel, because progress from the first two frames is legitimate. Whatever
    // appears from here on would be a call that should not have come.
    seen.log.clear();
    transport->RespondNext(200, PNG);
    Frames(3);
    EXPECT_TRUE(seen.log.empty());
    EXPECT_TRUE(std::filesystem::exists(FileOf("http://img.test/c.png")));
    // A new request answers from the caches, without the network.
    Seen holder;
    Request("http://img.test/c.png", holder, "again");
    EXPECT_TRUE(FramesUntil([&] { return holder.Count("success") == 1; }));
    EXPECT_EQ(holder.Count("success"), 1);
    // Still the one original download, so the second request was served without the network.
    EXPECT_EQ(transport->Started().size(), 1u);

    // A destroyed view cancels its loads: neither success nor failure reaches it.
    struct View : ZDCore::BaseBehaviour {};
    Engine::GameObject* object = Engine::GameObject::Create("View");
    auto* view = object->AddComponent<View>();
    Seen viewSeen;
    view->ImageRequest("http://img.test/v1.png", viewSeen.Success(), viewSeen.Failed(), viewSeen.Progress(), "v");
    // The two loads cover both outcomes: the first is answered with a picture, and the second
    // passes its 0.1 s limit during the 30 frames below, which make half a second. Neither may
    // report after the view is gone.
    view->ImageRequest("http://img.test/v2.png", viewSeen.Success(), viewSeen.Failed(), viewSeen.Progress(), "v", 0.1f);
    Engine::Destroy(object);
    Frames(1);
    viewSeen.log.clear();
    transport->RespondNext(200, PNG);
    Frames(30);
    EXPECT_TRUE(viewSeen.log.empty());
}

TEST_F(WebImageTest, SameUrlUnderOneCancelKeySharesTheRegistration) {
    Seen first, second;
    Request("http://img.test/s.png", first, "k");
    Request("http://img.test/s.png", second, "k");
    // Sharing concerns the callbacks, not the traffic: both requests still start their own
    // download.
    ASSERT_EQ(transport->Pending().size(), 2u);
    // Answers the later request first, so its callbacks are the ones used. That delivery consumes
    // the registration for this key and URL, and the first request then finds nobody to call.
    transport->Respond(1, 200, PNG);
    EXPECT_TRUE(FramesUntil([&] { return second.Count("success") == 1; }));
    transport->RespondNext(200, PNG);
    // Leaves the first request's decode time to finish, so a second delivery would show up in the
    // counts.
    Frames(20);
    EXPECT_EQ(first.Count("success") + second.Count("success"), 1);
    EXPECT_EQ(second.Count("success"), 1);  // the one that finished first
}

TEST_F(WebImageTest, AtMostFiveDiskOperationsPerFrame) {
    const int images = 12;
    // Created at full size because the callbacks keep the address of each element; growing the
    // vector later would leave them pointing at freed memory.
    std::vector<Seen> seen(images);
    for (int i = 0; i < images; ++i) WriteCacheFile("http://img.test/" + std::to_string(i), PNG, 10);
    int done = 0;
    for (int i = 0; i < images; ++i) Request("http://img.test/" + std::to_string(i), seen[i]);
    auto count = [&] {
        int n = 0;
        for (const auto& s : seen) n += s.Count("success");
        return n;
    };
    done = count();
    EXPECT_EQ(done, 0);  // each decode answers from a worker, in a later frame
    // Five reads start within the Request calls themselves, and the other seven wait for a free
    // slot.
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 5);
    // The frame limit turns a stuck load into a failed count below instead of an endless loop.
    for (int frame = 0; frame < 2000 && done < images; ++frame) {
        Frames(1);
        int now = count();
        // Limits deliveries as well as running operations, so twelve images need at least three
        // frames.
        EXPECT_LE(now - done, 5);
        EXPECT_LE(WebImage::IOOperationsInFlight(), 5);
        done = now;
    }
    EXPECT_EQ(done, images);
    EXPECT_TRUE(transport->Started().empty());
    Frames(2);
    // Each finished load must give its slot back; a slot that stayed taken would shrink the budget
    // for later requests.
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 0);
}
