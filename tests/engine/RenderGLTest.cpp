// The GL backend on SDL's offscreen driver (EGL + llvmpipe, no display needed): the test scene drawn to
// pixels and checked coarsely, the GLES path, screenshots through the engine call, and a long run
// without GL errors. Skips, saying why, where no offscreen GL context can be made.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <chrono>
#include <filesystem>
#include <thread>
#include <set>

#include "engine/App.h"
#include "engine/Time.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/Sprites.h"
#include "engine/render/WindowEvents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"
#include "engine/ui/ScreenInfo.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/RenderTestScene.h"
#include "tests/engine/SampleContent.h"
#include "tests/engine/TempFolder.h"

namespace {
using namespace Engine;
using BonkTest::RenderTestScene;

/// Keeps Mesa's GL driver mapped until the process ends. Closing the context unloads the driver, and the
/// one-time allocations its globals still point to would then read as leaks to LeakSanitizer (with no
/// frames left to name them); kept loaded, they stay reachable like any library's caches, and our own
/// allocations keep their full leak checks. Call once a GL context exists.
void KeepGLDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* path = info->dlpi_name;
            if (path != nullptr && (std::strstr(path, "_dri.so") != nullptr || std::strstr(path, "libgallium") != nullptr))
                dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);  // already loaded: only marks it never-unload
            return 0;
        },
        nullptr);
}

float Distance(const Color& a, const Color& b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

/// An App with the UI systems and an offscreen GL renderer of the given size.
class RenderGLTest : public ::testing::Test {
protected:
    void Open(int width, int height, bool preferGLES = false) {
        GLRendererOptions options;
        options.width = width;
        options.height = height;
        options.visible = false;
        options.vsync = false;
        options.preferGLES = preferGLES;
        options.videoDriver = "offscreen";
        options.screenshotFolder = folder.Path().string();
        std::string error;
        std::unique_ptr<GLRenderer> created = GLRenderer::Create(options, &error);
        if (!created) GTEST_SKIP() << "offscreen OpenGL unavailable here (" << error << "); GL checks skipped";
        KeepGLDriverLoaded();
        renderer = created.get();
        systems = InstallUISystems(*app);
        renderer->ConnectInput(*systems.input);
        app->AddSystem(std::move(created));
    }
    void TearDown() override { ScreenInfo::Reset(); }

    PixelImage Capture() {
        PixelImage image;
        EXPECT_TRUE(renderer->CaptureFrame(image));
        return image;
    }

    BonkTest::TempFolder folder{"bonk-render"};
    std::unique_ptr<App> app = std::make_unique<App>();
    UISystems systems;
    GLRenderer* renderer = nullptr;
};

TEST_F(RenderGLTest, SceneHasSkyAboveFloorBelowColumnAndLabelledButton) {
    Open(360, 640);
    if (renderer == nullptr) return;
    RenderTestScene scene = RenderTestScene::Build();
    app->RunFrames(2);
    ASSERT_EQ(renderer->glErrorCount(), 0);
    const PixelImage img = Capture();
    ASSERT_EQ(img.width, renderer->drawableWidth());
    ASSERT_EQ(img.height, renderer->drawableHeight());
    const int w = img.width, h = img.height;

    // Not one flat colour.
    std::set<uint32_t> colours;
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 7) {
            const uint8_t* p = img.Data(x, y);
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 20u);

    // Sky at the top (the zenith colour, rows top to bottom), floor in the bottom corners.
    EXPECT_LT(Distance(img.At(5, 2), RenderTestScene::SKY), 0.08f);
    const Color floorPixel = img.At(5, h - 5);
    EXPECT_GT(Distance(floorPixel, RenderTestScene::SKY), 0.3f);
    EXPECT_GT(floorPixel.g, floorPixel.r);
    EXPECT_GT(floorPixel.g, floorPixel.b);

    // The column, found by projecting its centre: red and unlike the sky.
    const Vector3 c = scene.camera->WorldToScreenPoint(scene.column->transform().position());
    const Color columnPixel = img.At(static_cast<int>(c.x), h - 1 - static_cast<int>(c.y));
    EXPECT_GT(Distance(columnPixel, RenderTestScene::SKY), 0.5f);
    EXPECT_GT(columnPixel.r, 2.f * columnPixel.g);

    // The transparent sphere lets the floor show through: its pixel lies between the glass and floor colours.
    const Vector3 g = scene.camera->WorldToScreenPoint(scene.glass->transform().position());
    const Color glassPixel = img.At(static_cast<int>(g.x), h - 1 - static_cast<int>(g.y));
    EXPECT_GT(glassPixel.b, floorPixel.b + 0.1f);
    EXPECT_GT(glassPixel.g, 0.15f);

    // The button: its colour around the label, and dark text pixels inside it.
    Rect button;
    ASSERT_TRUE(static_cast<RectTransform&>(scene.button->transform()).GetScreenRect(button));
    int buttonPixels = 0, textPixels = 0;
    for (int y = static_cast<int>(button.yMin()) + 2; y < static_cast<int>(button.yMax()) - 2; ++y) {
        for (int x = static_cast<int>(button.xMin()) + 2; x < static_cast<int>(button.xMax()) - 2; ++x) {
            const Color p = img.At(x, h - 1 - y);
            if (Distance(p, RenderTestScene::BUTTON) < 0.1f) ++buttonPixels;
            if (Distance(p, RenderTestScene::LABEL) < 0.3f) ++textPixels;
        }
    }
    const int area = static_cast<int>(button.width * button.height);
    EXPECT_GT(buttonPixels, area / 2);
    EXPECT_GT(textPixels, area / 50);
    EXPECT_LT(textPixels, area / 2);
}

TEST_F(RenderGLTest, GlesContextDrawsTheSameScene) {
    Open(180, 320, /*preferGLES=*/true);
    if (renderer == nullptr) return;
    if (!renderer->gles()) GTEST_SKIP() << "no OpenGL ES 3 context offered here: " << renderer->description();
    RenderTestScene scene = RenderTestScene::Build();
    app->RunFrames(1);
    EXPECT_EQ(renderer->glErrorCount(), 0);
    const PixelImage img = Capture();
    EXPECT_LT(Distance(img.At(3, 1), RenderTestScene::SKY), 0.08f);
    const Vector3 c = scene.camera->WorldToScreenPoint(scene.column->transform().position());
    const Color columnPixel = img.At(static_cast<int>(c.x), img.height - 1 - static_cast<int>(c.y));
    EXPECT_GT(columnPixel.r, 2.f * columnPixel.g);
}

TEST_F(RenderGLTest, SaveScreenshotWritesTheLastFrameAsPng) {
    Open(120, 200);
    if (renderer == nullptr) return;
    const std::string path = (folder.Path() / "frame.png").string();
    EXPECT_FALSE(Renderer::SaveScreenshot(path)) << "no frame drawn yet";
    EXPECT_FALSE(std::filesystem::exists(path));

    RenderTestScene::Build();
    app->RunFrames(3);
    ASSERT_TRUE(Renderer::SaveScreenshot(path));
    PixelImage read;
    ASSERT_TRUE(PixelImage::Load(path, read));
    const PixelImage frame = Capture();
    EXPECT_EQ(read.width, frame.width);
    EXPECT_EQ(read.height, frame.height);
    EXPECT_EQ(read.pixels, frame.pixels);

    // F12 writes a timestamped picture into the screenshot folder; a second press keeps the first.
    WindowEvent key;
    key.type = WindowEvent::Type::ScreenshotKey;
    renderer->events().Handle(key);
    renderer->events().Handle(key);
    int written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        if (entry.path().filename().string().rfind("bonkaroo-", 0) == 0) ++written;
    }
    EXPECT_EQ(written, 2);
    EXPECT_FALSE(Renderer::SaveScreenshot((folder.Path() / "missing-dir" / "x.png").string()));
}

TEST_F(RenderGLTest, ThreeHundredChangingFramesWithoutGlErrors) {
    Open(180, 320);
    if (renderer == nullptr) return;
    RenderTestScene scene = RenderTestScene::Build();
    // Exercise every path while running: camera switches, alpha fades, the sky, fills, text changes.
    GameObject* replay = GameObject::Create("Replay Camera");
    replay->transform().SetPosition({6.f, 3.f, -6.f});
    replay->transform().LookAt({0.f, 2.f, 0.f});
    Camera* replayCamera = replay->AddComponent<Camera>();
    replayCamera->SetDepth(1.f);
    replayCamera->SetBackgroundColor({0.1f, 0.1f, 0.1f, 1.f});
    replay->SetActive(false);
    scene.button->SetType(ImageType::Filled);
    scene.button->SetFillMethod(FillMethod::Radial360);
    for (int frame = 0; frame < 300; ++frame) {
        const float t = static_cast<float>(frame) / 300.f;
        if (frame % 60 == 0) replay->SetActive(!replay->activeSelf());
        scene.glass->SetAlpha(1.f - t);
        scene.column->transform().Rotate({0.f, 2.f, 0.f});
        scene.button->SetFillAmount(t);
        scene.label->SetText(std::to_string(frame) + "s");
        RenderSettings::SetSkyColor({t, 0.5f, 1.f - t, 1.f});
        app->Frame(1.f / 60.f);
    }
    EXPECT_EQ(renderer->framesRendered(), 300);
    EXPECT_EQ(renderer->glErrorCount(), 0);
}

TEST_F(RenderGLTest, WindowSizeDrivesScreenInfo) {
    Open(200, 300);
    if (renderer == nullptr) return;
    EXPECT_EQ(ScreenInfo::width(), renderer->drawableWidth());
    EXPECT_EQ(ScreenInfo::height(), renderer->drawableHeight());
}

}  // namespace

namespace {
using namespace Engine;

TEST(RenderSetupTest, InstallsNullHeadlessAndOffscreenGlWhenAWindowIsWantedWithoutADisplay) {
    {
        App app;
        const RenderSetupResult headless = InstallRenderer(app, nullptr, /*wantWindow=*/false, /*haveDisplay=*/true);
        ASSERT_NE(headless.renderer, nullptr);
        EXPECT_TRUE(headless.renderer->headless());
        EXPECT_EQ(headless.gl, nullptr);
    }
    App app;
    UISystems systems = InstallUISystems(app);
    GLRendererOptions small;
    small.width = 90;
    small.height = 160;
    const RenderSetupResult offscreen = InstallRenderer(app, systems.input, true, /*haveDisplay=*/false, small);
    ASSERT_NE(offscreen.renderer, nullptr);
    if (offscreen.gl == nullptr) {
        EXPECT_TRUE(offscreen.renderer->headless()) << "the game still runs, on the null renderer";
        EXPECT_FALSE(offscreen.fallbackReason.empty());
        GTEST_SKIP() << "offscreen OpenGL unavailable here: " << offscreen.fallbackReason;
    }
    KeepGLDriverLoaded();
    EXPECT_TRUE(offscreen.offscreen);
    app.RunFrames(2);
    PixelImage frame;
    EXPECT_TRUE(Renderer::Current()->CaptureFrame(frame));
    EXPECT_EQ(frame.width, 90);
}

}  // namespace

namespace {

TEST_F(RenderGLTest, VideoFramesAreDrawnInTheirImage) {
    if (BonkTest::SampleContentDir().empty()) GTEST_SKIP() << "sample content not made (ffmpeg missing?)";
    Open(320, 180);
    if (renderer == nullptr) return;
    GameObject* root = GameObject::CreateWith<RectTransform>("canvas", nullptr);
    root->AddComponent<Canvas>();
    GameObject* screen = GameObject::CreateWith<RectTransform>("video", &root->transform());
    auto& rect = static_cast<RectTransform&>(screen->transform());
    rect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    rect.SetSizeDelta({0.f, 0.f});
    auto* image = screen->AddComponent<Image>();
    auto* player = screen->AddComponent<VideoPlayer>();
    player->SetTargetImage(image);
    player->SetPath(BonkTest::SampleContentDir() + "/media/promo_drop.mp4");
    player->Play();
    for (int i = 0; i < 3000 && player->framesShown() < 10 && player->error().empty(); ++i) {
        app->Frame(1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(player->framesShown(), 10) << player->error();
    EXPECT_EQ(image->sprite(), player->spriteName());
    const PixelImage* frame = Sprites::Find(player->spriteName());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width, 640);

    // The frame on screen is the one the player published this frame, scaled to the window.
    const PixelImage shot = Capture();
    ASSERT_EQ(renderer->glErrorCount(), 0);
    float total = 0.f;
    int samples = 0;
    for (int y = 20; y < 180; y += 40)
        for (int x = 20; x < 320; x += 40) {
            total += Distance(shot.At(x, y), frame->At(x * 2, y * 2));
            ++samples;
        }
    EXPECT_LT(total / samples, 0.25f);
    std::set<uint32_t> colours;
    for (int y = 0; y < 180; y += 9)
        for (int x = 0; x < 320; x += 9) {
            const uint8_t* p = shot.Data(x, y);
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 8u);
}

}  // namespace
