// The promotion video cache in the data folder: downloads written whole and remembered in the list file,
// a deleted file fetched again, failures that leave nothing behind, and the extension check that keeps a
// backend's text from naming an arbitrary file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "tests/cross_promotion/CrossPromotionFixture.h"

namespace {

using ZDCrossPromotion::CrossPromotion::CrossPromotionCache;
namespace fs = std::filesystem;

// Each test hands the manager a list through Answer, lets frames run so that downloads can finish,
// then checks three places: the location's video path, the cache's entries and the files on disk.
// The fixture's host serves whatever stands in `media` and counts requests in `fetches`, so a test
// decides between a 200 and a 404 by filling `media` before the list goes in. StartKit has to come
// before any list, since the manager belongs to the started kit.
class CrossPromotionCacheTest : public BonkTest::CrossPromotionFixture {
protected:
    void List(const std::string& video) {
        Answer({{"loc-i", "Interstitial", R"({"loopList": true})"}}, {{"a1", "loc-i", "One", video}});
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Collects the list file and the videos alike, since both names start with the prefix. Sorted
    // because directory_iterator gives no fixed order.
    static std::vector<std::string> DataFiles() {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(Engine::Application::PersistentDataPath()))
            if (entry.path().filename().string().rfind("crossPromo", 0) == 0) out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    const std::string url = std::string(HOST) + "promo.mp4";
};

TEST_F(CrossPromotionCacheTest, ADownloadedVideoIsRememberedAndADeletedFileIsFetchedAgain) {
    // The explicit length keeps the leading NUL bytes; built from the bare literal, the string
    // would end at the first one and be empty. 25 is the 24 written characters plus the literal's
    // own terminating NUL.
    media["promo.mp4"] = std::string("\0\0\0 ftypisom video bytes", 25);
    StartKit();
    List("promo.mp4");
    auto* location = Location("Interstitial");
    ASSERT_TRUE(FramesUntil([&] { return location->GetVideoPath().has_value(); }));
    const std::string path = *location->GetVideoPath();
    EXPECT_EQ(path, CrossPromotionCache::VideoFilePath(url, "mp4"));
    EXPECT_EQ(Read(path), media["promo.mp4"]);
    EXPECT_EQ(fs::path(path).filename().string().size(), std::string("crossPromoCachedVideo").size() + 32 + 4);

    // The list file reads back as written.
    CrossPromotionCache again;
    // A second cache object shares no memory with the manager's, so what it holds after Init can
    // only come from the disk.
    again.Init();
    ASSERT_EQ(again.Entries().size(), 1u);
    EXPECT_EQ(again.Entries()[0].URL, url);
    EXPECT_EQ(again.Entries()[0].format, "mp4");
    // Entries keep seconds while the test clock counts milliseconds.
    EXPECT_EQ(again.Entries()[0].timeStamp, START_MS / 1000);

    // The file goes: the entry is dropped at the next lookup and the next list fetches the video again.
    fs::remove(path);
    // This lookup is what drops the entry, so it has to come before the check that the entries are
    // empty.
    EXPECT_FALSE(location->GetVideoPath());
    EXPECT_TRUE(Manager().Cache()->Entries().empty());
    List("promo.mp4");
    ASSERT_TRUE(FramesUntil([&] { return location->GetVideoPath().has_value(); }));
    EXPECT_EQ(fetches[url], 2);
    // A cached video is not fetched again.
    List("promo.mp4");
    // Gives a mistaken second request time to show up; without these frames the count could pass
    // too early.
    Frames(3);
    EXPECT_EQ(fetches[url], 2);
}

TEST_F(CrossPromotionCacheTest, AFailedDownloadLeavesNoFileAndNoEntryAndIsTriedAgain) {
    StartKit();
    List("promo.mp4");  // not on the host: 404
    Frames(3);
    EXPECT_EQ(fetches[url], 1);
    EXPECT_TRUE(Manager().Cache()->Entries().empty());
    EXPECT_FALSE(Manager().Cache()->IsDownloading(url));
    EXPECT_EQ(DataFiles(), std::vector<std::string>{}) << "no video, no half file, no list";
    media["promo.mp4"] = "bytes";
    List("promo.mp4");
    ASSERT_TRUE(FramesUntil([&] { return Location("Interstitial")->GetVideoPath().has_value(); }));
    EXPECT_EQ(fetches[url], 2);
    // The order follows DataFiles' sort: "...CachedList" comes before "...CachedVideo" because 'L'
    // is less than 'V'.
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"crossPromoCachedList", fs::path(CrossPromotionCache::VideoFilePath(url, "mp4")).filename().string()}));
}

TEST_F(CrossPromotionCacheTest, OnlyAShortKnownVideoExtensionNamesAFile) {
    const struct {
        const char* url;
        const char* format;  // nullptr: refused
    } cases[] = {
        {"http://h/a.mp4", "mp4"},
        {"http://h/a.WebM", "webm"},
        {"http://h/a.mp4?size=2#t", "mp4"},
        {"http://h/a.exe", nullptr},
        {"http://h/a", nullptr},
        {"http://h/a.mp4/../../x", nullptr},
        {"http://h/a.mp4%2F..%2Fx", nullptr},
        {"http://h/a.", nullptr},
        {"http://h/a.mp4mp4mp4", nullptr},
    };
    // The format comes back in lower case (WebM gives webm) and without query or fragment, while a
    // path or an escaped slash after the extension refuses the whole URL.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto format = CrossPromotionCache::VideoFormat(c.url);
        EXPECT_EQ(format.has_value(), c.format != nullptr);
        // The check above doesn't stop the test when it fails, so both sides are tested before the
        // optional is dereferenced or a null format compared.
        if (format && c.format) {
            EXPECT_EQ(*format, c.format);
        }
    }
    // A refused extension is never downloaded.
    StartKit();
    media["run.sh"] = "#!/bin/sh";
    List("run.sh");
    Frames(3);
    // The host counts a request before it looks in `media`, so an empty map means that nothing was
    // asked of it, not even in vain.
    EXPECT_TRUE(fetches.empty());
    EXPECT_FALSE(Location("Interstitial")->GetVideoPath());
}

TEST_F(CrossPromotionCacheTest, RelativeMediaPathsResolveAgainstTheContentHostAndAddressesStayAsTheyAre) {
    StartKit();
    Answer({{"loc-i", "Interstitial", "{}"}},
           {{"a1", "loc-i", "One", "https://cdn.example/v.webm", 0, "active", 3000, "still.png"}});
    Frames(2);
    EXPECT_EQ(fetches.count(std::string(HOST) + "v.webm"), 0u);
    ASSERT_EQ(m_network->Started().empty(), false);
    bool fetchedAsGiven = false;
    // `fetches` counts only URLs under HOST, so a request to another host has to be looked for in
    // the network's own record.
    for (const auto& request : m_network->Started()) fetchedAsGiven |= request->Spec().url == "https://cdn.example/v.webm";
    EXPECT_TRUE(fetchedAsGiven);
    EXPECT_EQ(Location("Interstitial")->GetImage(), std::string(HOST) + "still.png");
}

}  // namespace
