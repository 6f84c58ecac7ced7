// bonkaroo: the game's entry point. Parses the command line, prepares the engine's process-wide
// settings, loads the main scene and runs the frame loop until the frame budget is spent or a quit
// arrives (SIGINT/SIGTERM or the game itself), then runs the quit order and exits 0.
// Exit codes: 0 normal end, 2 bad command line.
#include <cstdio>
#include <string>

#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "game/CommandLine.h"

namespace {
constexpr const char* MAIN_SCENE = "Main";
constexpr float HEADLESS_STEP = 1.f / 60.f;
}  // namespace

int main(int argc, char** argv) {
    const CommandLine::Result parsed = CommandLine::Parse(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "bonkaroo: %s\n", parsed.error.c_str());
        return 2;
    }
    const GameOptions& options = parsed.options;
    if (options.help) {
        std::fputs(CommandLine::HelpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("bonkaroo %s\n", Engine::Application::Version().c_str());
        return 0;
    }
    if (options.log) Engine::Log::SetEnabled(true);
    if (options.seed) Engine::Random::Seed(*options.seed);
    if (!options.dataDir.empty()) Engine::Application::SetPersistentDataPath(options.dataDir);
    // Without a display the game runs headless whatever was asked; the window arrives with the renderer.
    const bool headless = options.headless || !Engine::Application::HasDisplay();

    Engine::App app;
    Engine::App::InstallSignalHandlers();
    if (!Engine::SceneManager::HasScene(MAIN_SCENE)) Engine::SceneManager::RegisterScene(MAIN_SCENE, [] {});
    Engine::SceneManager::LoadScene(MAIN_SCENE);

    if (options.frames) {
        app.RunFrames(*options.frames, HEADLESS_STEP);
    } else {
        app.RunUntilQuit(headless ? HEADLESS_STEP : 0.f);
    }
    app.Shutdown();
    Engine::Log::Write(Engine::LogSeverity::Message, "Game",
                       "bonkaroo ended after " + std::to_string(Engine::Time::frameCount()) + " frames");
    return 0;
}
