// bonkaroo: the game's entry point. Parses the command line, prepares the engine's process-wide
// settings, loads the main scene and runs the frame loop until the frame budget is spent or a quit
// arrives (SIGINT/SIGTERM or the game itself), then runs the quit order and exits 0.
// Exit codes: 0 normal end, 1 the screenshot could not be written, 2 bad command line (or ad network script,
// or a settings document given with --settings that the game cannot play with, or a drop log that cannot
// be written).
#include <cstdio>
#include <string>

#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSetup.h"
#include "engine/ui/UISystem.h"
#include "game/AdNetworkScriptFile.h"
#include "game/Autoplay.h"
#include "game/CommandLine.h"
#include "game/GameContent.h"
#include "game/ScriptedTaps.h"
#include "platform/AdMediation.h"
#include "game/SettingsDocument.h"
#include "platform/DeviceLocation.h"
#include "server/ServerSettings.h"
#include "platform/NetworkSettings.h"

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
    if (!options.settingsFile.empty()) {
        SettingsDocument::Result document = SettingsDocument::FromFile(options.settingsFile);
        if (!document.ok()) {
            std::fprintf(stderr, "bonkaroo: bad settings document %s\n", document.error.c_str());
            return 2;
        }
        SettingsDocument::SetOverride(std::move(document.asset));
    }
    std::FILE* dropLog = nullptr;
    if (!options.dropLog.empty()) {
        dropLog = std::fopen(options.dropLog.c_str(), "w");
        if (dropLog == nullptr) {
            std::fprintf(stderr, "bonkaroo: cannot write the drop log %s\n", options.dropLog.c_str());
            return 2;
        }
    }
    if (options.log) Engine::Log::SetEnabled(true);
    if (options.seed) Engine::Random::Seed(*options.seed);
    if (!options.dataDir.empty()) Engine::Application::SetPersistentDataPath(options.dataDir);
    if (options.offline) Engine::Application::SetInternetReachable(false);
    if (options.airplane) Platform::NetworkSettings::SetAirplaneModeOn(true);
    if (!options.country.empty()) Platform::DeviceLocation::SetCountryOverride(options.country);
    if (!options.caFile.empty()) ZDServer::Server::ServerSettings::SetCaFile(options.caFile);
    if (!options.serverUrl.empty() && !ZDServer::Server::ServerSettings::SetServerUrl(options.serverUrl)) {
        std::fprintf(stderr, "bonkaroo: the server URL %s is not usable (see --help)\n", options.serverUrl.c_str());
        return 2;
    }
    Platform::AdNetworkScript adScript;
    if (std::string error; !options.adsScript.empty() && !AdNetworkScriptFile::Load(options.adsScript, adScript, error)) {
        std::fprintf(stderr, "bonkaroo: %s\n", error.c_str());
        return 2;
    }
    if (adScript.seed == 0 && options.seed) adScript.seed = *options.seed;
    Platform::AdMediation::Agent().SetScript(adScript);
    // Without a display the game runs headless unless GL pixels were asked for (--window, --screenshot),
    // which SDL's offscreen driver gives without any display.
    const bool headless = options.headless || !Engine::Application::HasDisplay();
    const bool wantGL = options.window || !options.screenshot.empty() || !headless;

    Engine::App app;
    Engine::App::InstallSignalHandlers();
    Engine::PhysicsSystem::Install(app);
    const Engine::UISystems ui = Engine::InstallUISystems(app);
    const Engine::RenderSetupResult render =
        Engine::InstallRenderer(app, ui.input, wantGL, Engine::Application::HasDisplay());
    const bool realTime = render.gl != nullptr && !render.offscreen;
    // The audio output opens before the scene so the audio service finds it: the sound card with a real
    // window; otherwise the loopback device, which mixes nothing unless asked and starts no thread.
    Engine::AudioSystem::Install(app, {.output = realTime ? Engine::AudioOutput::Device : Engine::AudioOutput::Loopback});
    RegisterGameContent();
    if (!Engine::SceneManager::HasScene(MAIN_SCENE)) Engine::SceneManager::RegisterScene(MAIN_SCENE, [] {});
    Engine::SceneManager::LoadScene(MAIN_SCENE);

    int exitCode = 0;
    bool screenshotWritten = false;
    const auto writeScreenshot = [&] {
        screenshotWritten = true;
        if (!Engine::Renderer::SaveScreenshot(options.screenshot)) {
            std::fprintf(stderr, "bonkaroo: could not write the screenshot %s\n", options.screenshot.c_str());
            exitCode = 1;
        }
    };
    if (options.autoplay) {
        // --frames caps the bot's run too: the screenshot (if asked) is that frame, e.g. in the middle of a drop.
        const auto afterFrame = [&] {
            if (!options.frames || screenshotWritten || Engine::Time::frameCount() < *options.frames) return;
            if (!options.screenshot.empty()) writeScreenshot();
            screenshotWritten = true;
            app.RequestQuit();
        };
        Autoplay::SetDropLog(dropLog);
        const int botCode = Autoplay::Run(app, *options.autoplay, stdout, afterFrame);
        Autoplay::SetDropLog(nullptr);
        if (exitCode == 0) exitCode = botCode;
    } else if (options.frames && !options.taps.empty()) {
        ScriptedTaps taps(options.taps);
        for (int i = 0; i < *options.frames && !app.quitRequested(); ++i) {
            app.Frame(HEADLESS_STEP);
            taps.AfterFrame();
        }
    } else if (options.frames) {
        app.RunFrames(*options.frames, HEADLESS_STEP);
    } else {
        app.RunUntilQuit(realTime ? 0.f : HEADLESS_STEP);
    }
    if (!options.screenshot.empty() && !screenshotWritten) writeScreenshot();
    app.Shutdown();
    if (dropLog != nullptr) std::fclose(dropLog);
    Engine::Log::Write(Engine::LogSeverity::Message, "Game",
                       "bonkaroo ended after " + std::to_string(Engine::Time::frameCount()) + " frames");
    return exitCode;
}
