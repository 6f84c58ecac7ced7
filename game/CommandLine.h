#pragma once
// The bonkaroo command line: one table of flags (CommandLine.cpp), parsed into GameOptions.
// Adding a flag is one line in that table plus its field here.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What the command line asked for. Plain data; defaults are the game's normal start.
struct GameOptions {
    bool headless = false;            ///< --headless: null renderer, loopback audio (mixed only when listened to), fixed 1/60 s steps.
    std::optional<int> frames;        ///< --frames N: run N frames, then quit (exit 0).
    std::optional<int> autoplay;      ///< --autoplay N: the bot plays N drops through the UI, prints a summary, quits.
    std::optional<uint32_t> seed;     ///< --seed S: seed of Engine::Random.
    std::string dataDir;              ///< --data-dir DIR: persistent data folder ("" = default).
    bool log = false;                 ///< --log: engine and kit logging to stderr.
    bool window = false;              ///< --window: draw with OpenGL even without a display (SDL offscreen).
    std::string screenshot;           ///< --screenshot FILE: write the last frame as PNG when the run ends.
    std::vector<std::string> taps;    ///< --tap NAMES: tap these controls (comma-separated object names) in turn.
    std::string adsScript;            ///< --ads FILE: the simulated ad network's JSON script ("" = the default network).
    bool offline = false;             ///< --offline: the device reports no internet reachability.
    bool airplane = false;            ///< --airplane: the device's network settings report airplane mode.
    std::string country;              ///< --country XX: the device's country code ("" = from the locale).
    std::string serverUrl;            ///< --server-url URL: the backend's base URL ("" = server.json or the local server).
    std::string caFile;               ///< --ca-file PATH: trust this CA bundle for HTTPS (a self-signed server).
    std::string settingsFile;         ///< --settings FILE: play with this settings document instead of the shipped one.
    std::string dropLog;              ///< --drop-log FILE: with --autoplay, one JSON object per drop in FILE.
    bool help = false;                ///< --help: print usage, exit 0.
    bool version = false;             ///< --version: print the version text, exit 0.
};

/// Parses bonkaroo's arguments. Stateless; any thread.
class CommandLine {
public:
    /// One accepted flag. `valueName` is empty for switches; `apply` stores the value (or answers an
    /// error text naming what was wrong with it).
    struct Flag {
        std::string_view name;       ///< "--frames"
        std::string_view valueName;  ///< "N", or "" for a switch
        std::string_view help;       ///< One line for --help.
        std::function<std::optional<std::string>(GameOptions&, std::string_view value)> apply;
    };

    /// Outcome of a parse: the options, or an error line for stderr (exit code 2).
    struct Result {
        GameOptions options;  ///< Valid when ok().
        std::string error;    ///< "unknown flag '--x' (see --help)" and the like; empty when ok.
        /// True when every argument was understood.
        bool ok() const { return error.empty(); }
    };

    /// The flag table, in --help order.
    static const std::vector<Flag>& Flags();
    /// Parses arguments (without the program name). Accepts "--flag value" and "--flag=value".
    static Result Parse(const std::vector<std::string>& args);
    /// Parses main()'s arguments (argv[0] is skipped).
    static Result Parse(int argc, const char* const* argv);
    /// Usage text for --help.
    static std::string HelpText();
};
