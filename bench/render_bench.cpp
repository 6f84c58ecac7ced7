// Frame cost of the renderer on this machine's GL (llvmpipe on a server): the render checks' scene at
// the window's default 720×1280, scene + UI, each frame waited for to the end of the GPU work; the same
// scene with a crowd of 200 capsules; the CPU-only render list build for those; and the null renderer's
// whole frame for comparison.
// Needs no display: the GL frames use SDL's offscreen driver (skipped with a message when unavailable).
//   build/bench/render_bench [--png FILE]   (--png also writes the 720×1280 frame, for docs/screenshots)
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/App.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderList.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/RenderTestScene.h"

namespace {
using namespace Engine;

/// A crowd in rows behind the column: many small draws, the game's worst case.
void AddCrowd(int count, PrimitiveType shape = PrimitiveType::Capsule) {
    for (int i = 0; i < count; ++i) {
        GameObject* fan = GameObject::Create("Fan");
        fan->transform().SetPosition({-10.f + static_cast<float>(i % 20), 1.f, 6.f + static_cast<float>(i / 20)});
        fan->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
        fan->AddComponent<MeshRenderer>(Mesh::Primitive(shape),
                                        Color{0.3f + 0.05f * static_cast<float>(i % 10), 0.4f, 0.7f, 1.f});
    }
}

struct GLSetup {
    std::unique_ptr<App> app = std::make_unique<App>();
    GLRenderer* renderer = nullptr;
    std::string error;

    GLSetup(int width, int height) {
        GLRendererOptions options;
        options.width = width;
        options.height = height;
        options.visible = false;
        options.vsync = false;
        options.videoDriver = "offscreen";
        auto created = GLRenderer::Create(options, &error);
        if (!created) return;
        renderer = created.get();
        UISystems systems = InstallUISystems(*app);
        renderer->ConnectInput(*systems.input);
        app->AddSystem(std::move(created));
        BonkTest::RenderTestScene::Build();
    }
};

void GLFrame(benchmark::State& state, int crowd, PrimitiveType shape = PrimitiveType::Capsule) {
    GLSetup setup(720, 1280);
    if (setup.renderer == nullptr) {
        state.SkipWithError(("offscreen OpenGL unavailable: " + setup.error).c_str());
        return;
    }
    AddCrowd(crowd, shape);
    setup.app->RunFrames(3);  // warm-up: uploads, glyphs
    for (auto _ : state) {
        setup.app->Frame(1.f / 60.f);
        setup.renderer->Finish();
    }
    state.SetLabel(setup.renderer->description());
    state.counters["glErrors"] = setup.renderer->glErrorCount();
}

void BM_GLFrame720x1280(benchmark::State& state) { GLFrame(state, 0); }
void BM_GLFrame720x1280Crowd200(benchmark::State& state) { GLFrame(state, 200); }
void BM_GLFrame720x1280Boxes200(benchmark::State& state) { GLFrame(state, 200, PrimitiveType::Box); }

void BM_RenderListBuildCrowd200(benchmark::State& state) {
    App app;
    BonkTest::RenderTestScene::Build();
    AddCrowd(200);
    RenderList list;
    for (auto _ : state) {
        list.Build(720.f / 1280.f);
        benchmark::DoNotOptimize(list.opaque.data());
    }
}

void BM_NullFrame(benchmark::State& state) {
    App app;
    InstallUISystems(app);
    app.AddSystem(std::make_unique<NullRenderer>());
    BonkTest::RenderTestScene::Build();
    for (auto _ : state) app.Frame(1.f / 60.f);
}

BENCHMARK(BM_GLFrame720x1280)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_GLFrame720x1280Crowd200)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_GLFrame720x1280Boxes200)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RenderListBuildCrowd200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NullFrame)->Unit(benchmark::kMicrosecond);

/// --png FILE: draws the scene once at 720×1280 and writes it.
int WritePng(const char* path) {
    GLSetup setup(720, 1280);
    if (setup.renderer == nullptr) {
        std::fprintf(stderr, "render_bench: offscreen OpenGL unavailable: %s\n", setup.error.c_str());
        return 1;
    }
    setup.app->RunFrames(3);
    return Renderer::SaveScreenshot(path) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0) return WritePng(argv[i + 1]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
