// The video decoder on the sample clips (H.264/MP4 and VP9/WebM), its refusals, and the player's
// prepare/play/loop/fade/failure paths in a headless app (frames decoded and timed, never drawn).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"
#include "tests/engine/SampleContent.h"
#include "tests/engine/TempFolder.h"

namespace {
using namespace Engine;

// Drives the decoder directly, then through the player. Decoder tests pull frames one by one and
// check size, timestamps and error text. Player tests share a fixture that owns the app: the
// player leaves Idle for Preparing, a worker decodes, and app frames advance the clock and fire
// the callbacks that the fixture counts. Because decoding takes real time while app time is passed
// in by hand, the waiting helpers mix both. Clip paths come out empty when there is no sample
// content, so tests that open clips skip first.
std::string Clip(const char* name) {
    if (BonkTest::SampleContentDir().empty()) return {};
    return BonkTest::SampleContentDir() + "/media/" + name;
}

// A macro rather than a function because GTEST_SKIP returns from the function it stands in, which
// has to be the test body itself.
#define REQUIRE_CLIPS()                                                                         \
    if (BonkTest::SampleContentDir().empty()) GTEST_SKIP() << "sample content not made (ffmpeg missing?)"

struct ClipCase {
    const char* file;
    const char* codec;
};

class VideoDecoderClips : public ::testing::TestWithParam<ClipCase> {};

TEST_P(VideoDecoderClips, DecodesEveryFrameInOrderAndRewinds) {
    REQUIRE_CLIPS();
    VideoDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(Clip(GetParam().file), &error)) << error;
    EXPECT_EQ(decoder.codecName(), GetParam().codec);
    EXPECT_EQ(decoder.width(), 640);
    EXPECT_EQ(decoder.height(), 360);
    EXPECT_NEAR(decoder.frameRate(), 30.0, 0.01);
    EXPECT_NEAR(decoder.duration(), 2.0, 0.1);

    VideoFrame frame;
    int frames = 0;
    double last = -1.0;
    // Next returns false both at the end of the clip and on a failure; only the error text,
    // checked after the loop, tells them apart.
    while (decoder.Next(frame, &error)) {
        // Starting from -1 lets the first frame pass at time 0; after that, a repeated or
        // reordered timestamp stops the test.
        ASSERT_GT(frame.time, last) << "frame " << frames;
        last = frame.time;
        ++frames;
        if (frames == 1) {
            ASSERT_EQ(frame.image.pixels.size(), 640u * 360u * 4u);
            EXPECT_NEAR(frame.time, 0.0, 1e-6);
            std::set<uint32_t> colours;  // a test pattern, not a blank picture
            // Samples every 20th pixel both ways, 18 rows of 32 points, and packs each point's
            // first three channels into one integer so the set counts distinct colours.
            for (int y = 0; y < 360; y += 20)
                for (int x = 0; x < 640; x += 20) {
                    const uint8_t* p = frame.image.Data(x, y);
                    colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
                    EXPECT_EQ(p[3], 255);
                }
            EXPECT_GT(colours.size(), 8u);
        }
    }
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(frames, 60);
    // Frame times start at 0, so the 60th frame is due at 59/30, about 1.967 s. The tolerance is
    // well below the 0.033 s between frames, so being one frame off fails.
    EXPECT_NEAR(last, 59.0 / 30.0, 0.01);

    // The decoder has already run to its end here, so this also shows that it can be read again
    // from the first frame.
    ASSERT_TRUE(decoder.Rewind(&error)) << error;
    ASSERT_TRUE(decoder.Next(frame, &error)) << error;
    EXPECT_NEAR(frame.time, 0.0, 1e-6);
}

// The codec becomes the suffix of the test's name, so each case needs a different one made of
// characters gtest accepts in names.
INSTANTIATE_TEST_SUITE_P(Sample, VideoDecoderClips,
                         ::testing::Values(ClipCase{"promo_drop.mp4", "h264"}, ClipCase{"promo_smash.webm", "vp9"}),
                         [](const auto& info) { return std::string(info.param.codec); });

TEST(VideoDecoder, FitsALargerVideoIntoTheMaximumSize) {
    REQUIRE_CLIPS();
    VideoDecoder decoder;
    std::string error;
    // The limits form a box, not a target size: 640x360 is halved to 320x180, keeping its shape,
    // rather than stretched to 320x320.
    ASSERT_TRUE(decoder.Open(Clip("promo_drop.mp4"), &error, 320, 320)) << error;
    EXPECT_EQ(decoder.width(), 320);
    EXPECT_EQ(decoder.height(), 180);
    VideoFrame frame;
    ASSERT_TRUE(decoder.Next(frame, &error)) << error;
    EXPECT_EQ(frame.image.width, 320);
    EXPECT_EQ(frame.image.pixels.size(), 320u * 180u * 4u);
}

TEST(VideoDecoder, RefusesWhatItCannotPlayWithTheReason) {
    REQUIRE_CLIPS();
    BonkTest::TempFolder folder{"bonk-video"};
    const std::string garbage = (folder.Path() / "garbage.mp4").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the decoder opens it.
    std::ofstream(garbage) << "this is not a video at all, just text with a video's name";
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {(folder.Path() / "missing.webm").string(), "No such file"},
        {garbage, "cannot play"},
        {Clip("promo_still.png"), "unsupported codec png"},
    };
    for (const auto& c : cases) {
        VideoDecoder decoder;
        std::string error;
        EXPECT_FALSE(decoder.Open(c.path, &error)) << c.path;
        EXPECT_FALSE(decoder.isOpen());
        EXPECT_NE(error.find("cannot play " + c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        VideoFrame frame;
        // Asking for a frame after a failed Open must simply return false.
        EXPECT_FALSE(decoder.Next(frame, &error));
    }
}

/// A headless app (null renderer) with one player on an Image.
class VideoPlayerTest : public ::testing::Test {
protected:
    // The callbacks are set before a test can start the player, so no event goes uncounted. They
    // write into the fixture's own members through this.
    VideoPlayerTest() {
        app->AddSystem(std::make_unique<NullRenderer>());
        GameObject* o = GameObject::Create("video");
        image = o->AddComponent<Image>();
        player = o->AddComponent<VideoPlayer>();
        player->SetTargetImage(image);
        player->prepareCompleted = [this] { ++prepared; };
        player->errorReceived = [this](const std::string& why) { errors.push_back(why); };
        player->loopPointReached = [this] { ++loopPoints; };
    }
    /// Runs 1/60 s frames until `done` holds (true) or `limit` frames passed (false). The worker decodes
    /// on its own time, so between frames the test lets it run a little.
    template <class F>
    bool RunUntil(F done, int limit) {
        // The limit counts app frames, not seconds: 3000 frames are 50 s of app time but only
        // about 3 s of sleeping.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            app->Frame(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Checks once more because the last frame run may have been the one that met the
        // condition.
        return done();
    }
    /// Waits (real time, frames running) for the first frame.
    bool WaitPrepared() {
        // Also ends when preparing fails, so a false result can mean either a failure or running
        // out of tries. Frames of zero length let the player pick up the worker's result without
        // moving app time on.
        for (int i = 0; i < 2000 && player->state() == VideoPlayer::State::Preparing; ++i) {
            app->Frame(0.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return player->isPrepared();
    }

    std::unique_ptr<App> app = std::make_unique<App>();
    Image* image = nullptr;
    VideoPlayer* player = nullptr;
    int prepared = 0;
    int loopPoints = 0;
    std::vector<std::string> errors;
};

TEST_F(VideoPlayerTest, PreparesThenPlaysToTheEndOnRealTimeHeadlessWithoutDrawing) {
    REQUIRE_CLIPS();
    player->SetPath(Clip("promo_smash.webm"));
    player->Prepare();
    // Prepare returns at once; the state changes only when later app frames see the worker's first
    // picture.
    EXPECT_EQ(player->state(), VideoPlayer::State::Preparing);
    ASSERT_TRUE(WaitPrepared()) << player->error();
    EXPECT_EQ(player->state(), VideoPlayer::State::Prepared);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(player->width(), 640);
    EXPECT_EQ(player->framesShown(), 0);

    Time::SetTimeScale(0.25f);  // slow motion elsewhere must not slow the video
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return player->state() == VideoPlayer::State::Finished; }, 3000));
    Time::SetTimeScale(1.f);
    // At 1/60 s a step, each picture of the 30 fps clip is due for two app frames, so all 60 can
    // be shown without skipping.
    EXPECT_EQ(player->framesShown(), 60);
    EXPECT_EQ(player->framesDecoded(), 60);
    EXPECT_GE(player->time(), 59.0 / 30.0);  // not finished before the last frame's time came
    // The loop point is also reported when a clip that does not loop reaches its end.
    EXPECT_EQ(loopPoints, 1);
    EXPECT_TRUE(errors.empty());
    // Headless: decoded and timed, never copied into the sprite table nor shown on the image.
    EXPECT_EQ(Sprites::Find(player->spriteName()), nullptr);
    EXPECT_TRUE(image->sprite().empty());
}

TEST_F(VideoPlayerTest, LoopsWithoutEndingAndPausesHoldTheClock) {
    REQUIRE_CLIPS();
    player->SetPath(Clip("promo_drop.mp4"));
    player->SetLooping(true);
    player->Play();  // from Idle: prepares, then plays as soon as the first frame is ready
    ASSERT_TRUE(RunUntil([&] { return player->loops() >= 2; }, 3000)) << player->error();
    EXPECT_EQ(player->state(), VideoPlayer::State::Playing);
    EXPECT_GE(loopPoints, 2);
    // Two full passes show 2 x 60 frames; more are allowed because the third pass may already have
    // begun.
    EXPECT_GE(player->framesShown(), 120);

    player->Pause();
    const int shown = player->framesShown();
    const double clock = player->time();
    // A condition that never holds makes this run exactly 20 frames, a third of a second, in which
    // about ten pictures would fall due if the clock were still running.
    RunUntil([] { return false; }, 20);
    EXPECT_EQ(player->framesShown(), shown);
    EXPECT_EQ(player->time(), clock);
    player->Play();
    RunUntil([] { return false; }, 20);
    EXPECT_GT(player->framesShown(), shown);

    player->Stop();
    EXPECT_EQ(player->state(), VideoPlayer::State::Idle);
    const int decoded = player->framesDecoded();  // the worker is gone: nothing more is decoded
    // Sleeps without running app frames, so only a worker that was still alive could raise the
    // count.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(player->framesDecoded(), decoded);
}

TEST_F(VideoPlayerTest, FadeMovesTheImageAlphaOverRealTimeAndMuteIsKept) {
    // A fade of zero length takes effect inside the call, with no app frame needed. No clip is
    // needed either, as fading works on a player that was never prepared.
    player->FadeTo(0.f, 0.f);
    EXPECT_FLOAT_EQ(image->color().a, 0.f);
    player->FadeTo(1.f, 0.5f);
    // 15 frames are 0.25 s, half of the 0.5 s fade, so alpha should be near 0.5. One frame moves
    // it by about 0.033, which the tolerance covers.
    RunUntil([] { return false; }, 15);
    EXPECT_NEAR(player->alpha(), 0.5f, 0.05f);
    EXPECT_NEAR(image->color().a, player->alpha(), 1e-6);
    // This brings the total to 0.75 s, past the end of the fade, so alpha has to stop at 1 instead
    // of overshooting.
    RunUntil([] { return false; }, 30);
    EXPECT_FLOAT_EQ(image->color().a, 1.f);
    player->SetMuted(true);
    EXPECT_TRUE(player->muted());
}

TEST_F(VideoPlayerTest, AFileItCannotPlayFailsWithTheReasonAndPlayStaysRefused) {
    REQUIRE_CLIPS();
    player->SetPath(Clip("promo_still.png"));
    player->Play();
    EXPECT_FALSE(WaitPrepared());
    EXPECT_EQ(player->state(), VideoPlayer::State::Failed);
    // Asserted rather than expected because the next lines read errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("unsupported codec png"), std::string::npos) << errors[0];
    EXPECT_EQ(player->error(), errors[0]);
    EXPECT_EQ(prepared, 0);
    // A failed player does not try again on Play; a new attempt would show up here as Preparing.
    player->Play();
    EXPECT_EQ(player->state(), VideoPlayer::State::Failed);
}

}  // namespace
