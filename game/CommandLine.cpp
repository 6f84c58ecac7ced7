/*
 * Turns the argument list into GameOptions by way of one static table, whose rows pair a flag's
 * name, value placeholder and help line with a lambda that checks the text and stores it.
 * Parse(argc, argv) copies the arguments into strings and hands them to the other Parse, which
 * walks them left to right, finds the row and calls its lambda. HelpText prints the same table, so
 * a new row is parsed and documented at once. The first error ends the walk, and options set by
 * earlier flags stay in the Result, so callers need to check ok() first.
 */
#include "game/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace {

// Reads the whole text as one decimal number within min..max, both inclusive, or answers nullopt.
// from_chars ignores the locale and accepts neither leading spaces nor a plus sign.
template <class T>
std::optional<T> ParseNumber(std::string_view text, T min, T max) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Each test catches a different case: "12x" parses as 12 but stops before the x, so ptr !=
    // end; 4294967296 for a uint32_t sets ec; "0" for --autoplay parses well but lies below min.
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) return std::nullopt;
    return value;
}

// Always returns a text, never nullopt, so a lambda can return it directly: for apply, a filled
// optional means failure and nullopt means the value was stored.
std::optional<std::string> Invalid(std::string_view flag, std::string_view value, std::string_view expected) {
    return "invalid value '" + std::string(value) + "' for " + std::string(flag) + " (expected " +
           std::string(expected) + "; see --help)";
}

}  // namespace

// Built on the first call and constant afterwards, so pointers to rows stay valid. The
// string_views refer to literals, which live as long as the program.
const std::vector<CommandLine::Flag>& CommandLine::Flags() {
    static const std::vector<Flag> flags = {
        {"--headless", "", "run without a window: null renderer, loopback audio, fixed 1/60 s steps",
         [](GameOptions& o, std::string_view) -> std::optional<std::string> { o.headless = true; return std::nullopt; }},
        {"--frames", "N", "run N frames, then quit with exit code 0 (with --autoplay: stop the bot after N frames)",
         [](GameOptions& o, std::string_view v) -> std::optional<std::string> {
             // Zero is allowed here, and the optional field keeps "--frames 0" distinct from the
             // flag not being given.
             auto n = ParseNumber<int>(v, 0, std::numeric_limits<int>::max());
             if (!n) return Invalid("--frames", v, "a whole number >= 0");
             o.frames = *n;
             return std::nullopt;
         }},
        {"--autoplay", "N", "let the bot play N drops through the UI, print one line per drop and a summary, then quit",
         [](GameOptions& o, std::string_view v) -> std::optional<std::string> {
             auto n = ParseNumber<int>(v, 1, std::numeric_limits<int>::max());
             if (!n) return Invalid("--autoplay", v, "a whole number >= 1");
             o.autoplay = *n;
             return std::nullopt;
         }},
        {"--seed", "S", "seed the random stream (0..4294967295) for a repeatable run",
         [](GameOptions& o, std::string_view v) -> std::optional<std::string> {
             // Parsing as uint32_t lets the full range through and refuses "-1" outright, since
             // from_chars takes a minus sign for signed types only.
             auto s = ParseNumber<uint32_t>(v, 0, std::numeric_limits<uint32_t>::max());
             if (!s) return Invalid("--seed", v, "a whole number from 0 to 4294967295");
             o.seed = *s;
             return std::nullopt;
         }},
        {"--data-dir", "DIR", "keep saved data in DIR instead of the default data folder",
         [](GameOptions& o, std::string_view v) -> std::optional<std::string> {
             // An empty value can arrive as "--data-dir=" or as an empty argument. It is refused
             // because an empty dataDir already means the default folder.
             if (v.empty()) return Invalid("--data-dir", v, "a folder path");
             o.dataDir = std::string(v);
             return std::nullopt;
         }},
        {"--log", "", "print engine and kit log lines to stderr",
         [](GameOptions& o, std::string_view) -> std::optional<std::string> { o.log = true; return std::nullopt; }},
        {"--window", "", "draw with OpenGL even without a display (off-screen, for screenshots)",
         [](GameOptions& o, std::string_view) -> std::optional<std::string> { o.window = true; return std::nullopt; }},
        {"--screenshot", "FILE", "write the last frame to FILE as PNG when the run ends (use with --frames)",
         [](GameOptions& o, std::string_view v) -> std::optional<std::string> {
             if (v.empty()) return Invalid("--screenshot", v, "a file path");
             o.screenshot = std::string(v);
             return std::nullopt;
         }},
        {"--tap", "NAMES", "tap the named controls (comma-separated object names) one after another, each once it can be tapped (use with --frames)",
         [](GameOptions& o, std::string_view v) -> std::optional<std::string> {
             // A repeated --tap replaces the earlier list instead of adding to it, in line with
             // the other flags, where the last one wins.
             o.taps.clear();
             // The <= gives the position just past the last character one more round, which
             // exposes a trailing comma. "A,B" yields A (from 0, comma 1), then B (from 2, comma
             // clamped to 3), and ends at from 4. "A," comes back with from 2 equal to the size
             // and fails below.
             for (size_t from = 0; from <= v.size();) {
                 const size_t comma = std::min(v.find(',', from), v.size());
                 // An empty name shows up as a comma right at the start position: this covers an
                 // empty value as well as leading, doubled and trailing commas.
                 if (comma == from) return Invalid("--tap", v, "object names separated by commas");
                 o.taps.emplace_back(v.substr(from, comma - from));
                 from = comma + 1;
             }
             return std::nullopt;
         }},
        {"--ads", "FILE", "script the simulated ad network from the JSON file FILE (fill rates, latencies, errors, rewards)",
         [](GameOptions& o, std::string_view v) -> std::optional<std::string> {
             if (v.empty()) return Invalid("--ads", v, "a file path");
             o.adsScript = std::string(v);
             return std::nullopt;
         }},
        {"--offline", "", "start with no internet reachability (as on a device without a connection)",
         [](GameOptions& o, std::string_view) -> std::optional<std::string> { o.offline = true; return std::nullopt; }},
        {"--airplane", "", "start with the device in airplane mode",
         [](GameOptions& o, std::string_view) -> std::optional<std::string> { o.airplane = true; return std::nullopt; }},
        {"--country", "XX", "the device's country code (two letters, e.g. DE); default from the locale",
         [](GameOptions& o, std::string_view v) -> std::optional<std::string> {
             // The size test comes first so that v[0] and v[1] exist. The casts matter because
             // isalpha is undefined for negative char values, which non-ASCII bytes can be.
             const bool letters = v.size() == 2 && std::isalpha(static_cast<unsigned char>(v[0])) &&
                                  std::isalpha(static_cast<unsigned char>(v[1]));
             if (!letters) return Invalid("--country", v, "a two-letter country code");
             // Stored in upper case, so "de" and "DE" give the same option.
             o.country = {static_cast<char>(std::toupper(static_cast<unsigned char>(v[0]))),
                          static_cast<char>(std::toupper(static_cast<unsigned char>(v[1])))};
             return std::nullopt;
         }},
        {"--server-url", "URL", "the backend's base URL (default: server.json in the data folder, else 127.0.0.1:8787)",
         [](GameOptions& o, std::string_view v) -> std::optional<std::string> {
             // Only the prefix is checked, and in lower case; the rest of the URL is stored as
             // typed.
             if (!v.starts_with("http://") && !v.starts_with("https://"))
                 return Invalid("--server-url", v, "an http:// or https:// URL");
             o.serverUrl = std::string(v);
             return std::nullopt;
         }},
        {"--ca-file", "PATH", "trust the CA certificates in PATH for HTTPS (for a self-signed server)",
         [](GameOptions& o, std::string_view v) -> std::optional<std::string> {
             if (v.empty()) return Invalid("--ca-file", v, "a file path");
             o.caFile = std::string(v);
             return std::nullopt;
         }},
        {"--settings", "FILE", "play with the settings document FILE instead of the shipped one (backend settings are not asked for)",
         [](GameOptions& o, std::string_view v) -> std::optional<std::string> {
             if (v.empty()) return Invalid("--settings", v, "a file path");
             o.settingsFile = std::string(v);
             return std::nullopt;
         }},
        {"--drop-log", "FILE", "with --autoplay: write one JSON object per drop to FILE (JSON lines)",
         [](GameOptions& o, std::string_view v) -> std::optional<std::string> {
             if (v.empty()) return Invalid("--drop-log", v, "a file path");
             o.dropLog = std::string(v);
             return std::nullopt;
         }},
        {"--help", "", "show this help and exit",
         [](GameOptions& o, std::string_view) -> std::optional<std::string> { o.help = true; return std::nullopt; }},
        {"--version", "", "print the version and exit",
         [](GameOptions& o, std::string_view) -> std::optional<std::string> { o.version = true; return std::nullopt; }},
    };
    return flags;
}

CommandLine::Result CommandLine::Parse(const std::vector<std::string>& args) {
    Result result;
    for (size_t i = 0; i < args.size(); ++i) {
        // These views point into args, which outlives the loop; the lambdas copy what they keep
        // into std::string.
        std::string_view arg = args[i];
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const Flag* flag = nullptr;
        for (const Flag& f : Flags()) {
            if (f.name == name) {
                flag = &f;
                break;
            }
        }
        if (!flag) {
            result.error = "unknown flag '" + std::string(name) + "' (see --help)";
            return result;
        }
        std::string_view value;
        // A switch refuses any inline value, even an empty one, and leaves the next argument alone
        // to be read as a flag.
        if (flag->valueName.empty()) {
            if (inlineValue) {
                result.error = std::string(flag->name) + " takes no value (see --help)";
                return result;
            }
        } else if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value whatever it looks like, and ++i keeps the
            // loop from reading it again as a flag. So "--frames -5" reaches the range check and
            // gets that flag's own message.
            value = args[++i];
        } else {
            result.error = std::string(flag->name) + " needs a value " + std::string(flag->valueName) + " (see --help)";
            return result;
        }
        if (auto error = flag->apply(result.options, value)) {
            result.error = *error;
            return result;
        }
    }
    return result;
}

// Starting at 1 skips the program name; with argc 0 or 1 the list is empty and the result holds
// the defaults.
CommandLine::Result CommandLine::Parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args);
}

std::string CommandLine::HelpText() {
    std::string text = "usage: bonkaroo [options]\n\noptions:\n";
    for (const Flag& f : Flags()) {
        std::string left = "  " + std::string(f.name);
        if (!f.valueName.empty()) left += " " + std::string(f.valueName);
        // Pads the left column to 20 characters: "  --frames N" has 12 and gains 8 spaces. The
        // size test is needed because resize would cut a longer entry short.
        if (left.size() < 20) left.resize(20, ' ');
        text += left + " " + std::string(f.help) + "\n";
    }
    return text;
}
