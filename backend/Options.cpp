/*
 * Turns the command line into an Options or BackupOptions, in two steps for the server.
 * ParseOptions reads the flags and checks those that depend on each other, leaving an empty string
 * wherever a path was not given. ApplyDefaults then fills those empty strings, so it has to run
 * after a ParseOutcome::Run and not before. Failures come back as a one-line text in `error`, and
 * the options read up to that point stay written. The helpers at the top parse numbers and
 * durations strictly and find or create the data folder.
 */
#include "backend/Options.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "backend/Storage/Database.h"
#include "engine/Application.h"

namespace Nimbo {
namespace {

// The whole text must be the number: from_chars skips no spaces and takes no "+", and `ptr == end`
// refuses "80x". An empty text fails as well. `out` may already hold the parsed number when the
// range check fails, so callers read it only after true.
bool ParseInt(std::string_view text, long long min, long long max, long long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= min && out <= max;
}

// "30" or "30s" (seconds), "250ms"; from 1 ms to a day.
bool ParseDuration(std::string_view text, std::chrono::milliseconds& out) {
    // A bare number counts as seconds, so the scale starts at 1000 ms.
    long long scale = 1000;
    // "ms" is tested before "s" because "250ms" ends in "s" too. The size checks leave a lone "ms"
    // or "s" without a number, which ParseInt then refuses.
    if (text.size() > 2 && text.substr(text.size() - 2) == "ms") {
        scale = 1;
        text.remove_suffix(2);
    } else if (text.size() > 1 && text.back() == 's') {
        text.remove_suffix(1);
    }
    long long value = 0;
    // The limit is divided by the scale so that the product stays within a day: "5s" is checked
    // against 86400 and becomes 5000 ms, "250ms" against 86400000 and stays 250. `out` keeps its
    // old value on failure.
    if (!ParseInt(text, 1, 86400LL * 1000 / scale, value)) return false;
    out = std::chrono::milliseconds(value * scale);
    return true;
}

// mkdir -p with mode 0700 for the folders it creates (the database and the server secret live there).
bool MakeFolders(const std::string& path, std::string& error) {
    // Each "/" past the first character, and the end of the path, closes a prefix to create:
    // "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4. Starting at 1 keeps a leading slash from
    // asking for a folder with an empty name.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string prefix = path.substr(0, i);
        // EEXIST is the normal case from the second start on, and for parents such as the home
        // folder; what exists keeps its mode. Folders made before a failure are left in place.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create " + prefix + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// A variable that is set but empty counts as unset. With neither XDG_DATA_HOME nor HOME the result
// starts with ".", that is, it is relative to the working directory.
std::string DataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/nimbo-server";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/nimbo-server";
}

}  // namespace

// The defaults in this text are typed by hand, not read from Options, so a changed default or a
// new flag has to be changed here as well.
std::string UsageText() {
    return "usage: nimbo-server [options]\n"
           "  --port P          listening port (default 8787; 0 = any free port)\n"
           "  --bind ADDR       listening address (default 127.0.0.1, loopback only)\n"
           "  --db FILE|URL     SQLite database file (default $XDG_DATA_HOME/nimbo-server/nimbo.db), or a\n"
           "                    PostgreSQL database shared by several servers: postgresql://USER@HOST:PORT/DB\n"
           "  --secret FILE     the server secret that creation keys derive from (made when absent);\n"
           "                    default FILE.key beside a SQLite file; required with PostgreSQL, and the\n"
           "                    same file for every server of one database\n"
           "  --settings FILE   settings document (default <assets>/Configs/GameSettings.json; while that\n"
           "                    file is absent a minimal document built in is served)\n"
           "  --content DIR     content folder: cross_promotion.json, economy.json, media/ served at /content/\n"
           "                    (default $XDG_DATA_HOME/nimbo-server/content)\n"
           "  --max-media-bytes BYTES  largest media file served (default 16777216); a larger one is named in\n"
           "                    the log at start and answered 403, never sent in part\n"
           "  --cert F --key F  serve HTTPS with this certificate chain and private key (PEM)\n"
           "  --admin-token T   enable the /admin/ routes (loopback only, header X-Admin-Token);\n"
           "                    also read from the environment variable NIMBO_ADMIN_TOKEN\n"
           "  --threads N       event-loop threads serving every connection (default: one per core)\n"
           "  --handler-threads N  threads answering writes, which may wait on the database (default 64)\n"
           "Limits (a request past one is answered at once and its connection closed):\n"
           "  --max-body BYTES        request body, announced or chunked (default 1048576; 413)\n"
           "  --max-request-line BYTES  request line (default 16384; 414)\n"
           "  --max-header-bytes BYTES  header fields (default 16384; 431)\n"
           "  --max-headers N         header fields (default 100; 431)\n"
           "  --max-connections N     open connections (default 10000; 503 past it)\n"
           "  --header-timeout T      to receive a request header (default 10s; 408)\n"
           "  --body-timeout T        between body bytes (default 10s; 408)\n"
           "  --idle-timeout T        idle keep-alive connection (default 30s; closed)\n"
           "  --write-timeout T       client not taking its answer (default 10s; closed)\n"
           "  --shutdown-timeout T    on SIGTERM/SIGINT, longest wait for requests in flight (default 5s)\n"
           "  --max-text BYTES        longest text field of a request (default 1024; 400 naming it)\n"
           "  --register-rate N       registrations per client address and minute (default 60; 0 = no limit; 429)\n"
           "  --register-burst N      registrations a client address may make at once (default 60)\n"
           "  --trusted-proxy ADDR    a load balancer whose X-Forwarded-For names the client (repeatable)\n"
           "Durations T: seconds (\"5\", \"5s\") or milliseconds (\"250ms\").\n"
           "Logging (stderr; one line per request at level info):\n"
           "  --log-format F    text (default) or json\n"
           "  --log-level L     error, warn, info (default) or debug\n"
           "  --log             the same as --log-level debug\n"
           "Operations: GET /healthz (alive), GET /readyz (the database answers), GET /metrics (Prometheus text;\n"
           "  loopback peers, or any peer with the admin token in X-Admin-Token).\n"
           "  --help            this text\n"
           "The first line on stdout is \"listening on ADDR:PORT\".\n"
           "\n"
           "usage: nimbo-server backup --db FILE --out COPY\n"
           "  copies a SQLite database (and FILE.key) while servers keep using it\n";
}

// Arguments are read from left to right, and a repeated flag overwrites its earlier value, except
// --trusted-proxy, which collects them. --help returns as soon as it is reached, so it skips later
// arguments and the checks after the loop, but a bad argument before it is still an error.
ParseOutcome ParseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
    // Read before the flags so that --admin-token overrides the environment.
    if (const char* token = std::getenv("NIMBO_ADMIN_TOKEN")) o.adminToken = token;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool hasInlineValue = false;
        if (const std::size_t eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        // Takes the inline value or else the next argument, moving the loop's own `i` past it so
        // that the value is not read as a flag. The next argument is taken whatever it starts
        // with, so "--port -1" reaches the range check and gets its message.
        auto takeValue = [&](std::string& out) {
            if (!hasInlineValue) {
                if (i + 1 >= argc) {
                    error = std::string(arg) + " needs a value";
                    return false;
                }
                value = argv[++i];
            }
            // Refuses "--db=" as well as an empty next argument. An empty string in Options means
            // "not given" to the checks after the loop and to ApplyDefaults, so it must not come
            // in as a value.
            if (value.empty()) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = std::string(value);
            return true;
        };
        // For flags without a value: "--log=yes" is refused rather than having its "yes" ignored.
        auto flagOnly = [&] {
            if (hasInlineValue) error = std::string(arg) + " takes no value";
            return !hasInlineValue;
        };
        // A number flag: its value must be an integer in [min, max].
        auto takeNumber = [&](long long min, long long max, const char* what, long long& out) {
            // Works in long long so that limits above the range of int fit. The callers narrow the
            // number with a cast only after the range check, so their [min, max] must fit the type
            // of the field.
            std::string text;
            if (!takeValue(text)) return false;
            if (!ParseInt(text, min, max, out)) {
                error = std::string(arg) + " needs " + what + " (" + std::to_string(min) + "-" + std::to_string(max) +
                        "), not \"" + text + "\"";
                return false;
            }
            return true;
        };
        long long number = 0;
        if (arg == "--help" || arg == "-h") {
            if (!flagOnly()) return ParseOutcome::Error;
            return ParseOutcome::Help;
        } else if (arg == "--log") {
            if (!flagOnly()) return ParseOutcome::Error;
            o.log = true;
            // Shares logLevel with --log-level, so the later of the two flags sets the level,
            // while `log` stays true either way.
            o.logLevel = LogLevel::Debug;
        } else if (arg == "--log-level" || arg == "--log-format") {
            std::string text;
            if (!takeValue(text)) return ParseOutcome::Error;
            const bool ok = arg == "--log-level" ? ParseLogLevel(text, o.logLevel) : ParseLogFormat(text, o.logFormat);
            if (!ok) {
                error = std::string(arg) + (arg == "--log-level" ? " needs error, warn, info or debug"
                                                                  : " needs text or json") + ", not \"" + text + "\"";
                return ParseOutcome::Error;
            }
        } else if (arg == "--header-timeout" || arg == "--body-timeout" || arg == "--idle-timeout" ||
                   arg == "--write-timeout" || arg == "--shutdown-timeout") {
            std::string text;
            if (!takeValue(text)) return ParseOutcome::Error;
            // Binds to the chosen field so that one parse serves all five flags. The last
            // alternative has no test of its own: a flag added to the condition above but not here
            // would write shutdownTimeout.
            std::chrono::milliseconds& out = arg == "--header-timeout" ? o.headerTimeout
                                             : arg == "--body-timeout" ? o.bodyTimeout
                                             : arg == "--idle-timeout" ? o.idleTimeout
                                             : arg == "--write-timeout" ? o.writeTimeout
                                                                        : o.shutdownTimeout;
            if (!ParseDuration(text, out)) {
                error = std::string(arg) + " needs a duration (\"5s\", \"250ms\"), not \"" + text + "\"";
                return ParseOutcome::Error;
            }
        } else if (arg == "--max-request-line" || arg == "--max-header-bytes") {
            if (!takeNumber(64, 1 << 20, "a size in bytes", number)) return ParseOutcome::Error;
            (arg == "--max-request-line" ? o.maxRequestLine : o.maxHeaderBytes) = static_cast<std::size_t>(number);
        } else if (arg == "--max-headers") {
            if (!takeNumber(1, 10000, "a header count", number)) return ParseOutcome::Error;
            o.maxHeaders = static_cast<std::size_t>(number);
        } else if (arg == "--max-connections") {
            if (!takeNumber(1, 1000000, "a connection count", number)) return ParseOutcome::Error;
            o.maxConnections = static_cast<std::size_t>(number);
        } else if (arg == "--max-text") {
            if (!takeNumber(16, 1 << 20, "a size in bytes", number)) return ParseOutcome::Error;
            o.maxText = static_cast<std::size_t>(number);
        } else if (arg == "--register-rate") {
            if (!takeNumber(0, 1000000, "registrations per minute", number)) return ParseOutcome::Error;
            o.registerPerMinute = static_cast<int>(number);
        } else if (arg == "--register-burst") {
            // Starts at 1, unlike the rate: a bucket that can hold no whole token would refuse
            // every registration, while a rate of 0 switches the limit off.
            if (!takeNumber(1, 1000000, "a registration count", number)) return ParseOutcome::Error;
            o.registerBurst = static_cast<int>(number);
        } else if (arg == "--handler-threads") {
            if (!takeNumber(1, 4096, "a thread count", number)) return ParseOutcome::Error;
            o.handlerThreads = static_cast<int>(number);
        } else if (arg == "--trusted-proxy") {
            std::string address;
            if (!takeValue(address)) return ParseOutcome::Error;
            // Addresses add up over repeated flags and are stored as typed; their form is not
            // checked here.
            o.trustedProxies.push_back(address);
        } else if (arg == "--port") {
            if (!takeNumber(0, 65535, "a port number", number)) return ParseOutcome::Error;
            o.port = static_cast<int>(number);
        } else if (arg == "--threads") {
            if (!takeNumber(0, 4096, "a thread count", number)) return ParseOutcome::Error;
            o.threads = static_cast<int>(number);
        } else if (arg == "--max-body") {
            // The LL suffix matters: the limit is 4294967296, and shifting a 32-bit int by 32 is
            // undefined.
            if (!takeNumber(1, 1LL << 32, "a size in bytes", number)) return ParseOutcome::Error;
            o.maxBody = static_cast<std::size_t>(number);
        } else if (arg == "--bind") {
            if (!takeValue(o.bind)) return ParseOutcome::Error;
        } else if (arg == "--db") {
            if (!takeValue(o.db)) return ParseOutcome::Error;
        } else if (arg == "--secret") {
            if (!takeValue(o.secret)) return ParseOutcome::Error;
        } else if (arg == "--settings") {
            if (!takeValue(o.settings)) return ParseOutcome::Error;
            // Noted separately because ApplyDefaults fills an empty `settings`, after which the
            // string no longer tells a given path from the default one.
            o.settingsGiven = true;
        } else if (arg == "--content") {
            if (!takeValue(o.content)) return ParseOutcome::Error;
        } else if (arg == "--max-media-bytes") {
            if (!takeNumber(1, 1LL << 40, "a size in bytes", number)) return ParseOutcome::Error;
            o.maxMediaBytes = static_cast<uint64_t>(number);
        } else if (arg == "--cert") {
            if (!takeValue(o.cert)) return ParseOutcome::Error;
        } else if (arg == "--key") {
            if (!takeValue(o.key)) return ParseOutcome::Error;
        } else if (arg == "--admin-token") {
            if (!takeValue(o.adminToken)) return ParseOutcome::Error;
        } else {
            error = "unknown option " + std::string(arg) + " (see --help)";
            return ParseOutcome::Error;
        }
    }
    // Checked after the loop so that the two flags may come in either order. The comparison is
    // true when exactly one of them is empty.
    if (o.cert.empty() != o.key.empty()) {
        error = "--cert and --key go together";
        return ParseOutcome::Error;
    }
    // Must be caught here, while an empty secret still means "not given". ApplyDefaults would
    // otherwise build a file name out of the database URL by adding ".key".
    if (Database::IsPostgres(o.db) && o.secret.empty()) {
        error = "with a PostgreSQL database every server needs the same secret: pass --secret FILE";
        return ParseOutcome::Error;
    }
    return ParseOutcome::Run;
}

// A smaller grammar than ParseOptions: a value has to be the next argument, so "--db=FILE" ends as
// an unknown option.
ParseOutcome ParseBackupOptions(int argc, const char* const* argv, BackupOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return ParseOutcome::Help;
        // Points at the field to fill, so both flags share the value check below; null marks an
        // unknown flag.
        std::string* target = arg == "--db" ? &o.db : arg == "--out" ? &o.out : nullptr;
        if (!target) {
            error = "unknown option " + std::string(arg) + " (see --help)";
            return ParseOutcome::Error;
        }
        // The bounds test comes first, as the second half reads the next argument. An empty string
        // counts as missing.
        if (i + 1 >= argc || !*argv[i + 1]) {
            error = std::string(arg) + " needs a value";
            return ParseOutcome::Error;
        }
        *target = argv[++i];
    }
    if (o.db.empty() || o.out.empty()) {
        error = "--db FILE and --out COPY are both needed";
        return ParseOutcome::Error;
    }
    if (Database::IsPostgres(o.db)) {
        error = "backup copies a SQLite file; back a PostgreSQL database up with pg_dump";
        return ParseOutcome::Error;
    }
    if (o.db == o.out) {
        error = "--out must name another file than --db";
        return ParseOutcome::Error;
    }
    return ParseOutcome::Run;
}

// Touches only fields that are still empty, so a second call changes no option.
bool ApplyDefaults(Options& o, std::string& error) {
    // The data folder is created only when something will go into it: with both --db and --content
    // given, no folder is made. Only the data folder itself is made here, not "content" inside it.
    if (o.db.empty() || o.content.empty()) {
        const std::string data = DataFolder();
        if (!MakeFolders(data, error)) return false;
        if (o.db.empty()) o.db = data + "/nimbo.db";
        if (o.content.empty()) o.content = data + "/content";
    }
    // Has to follow the default for `db`, from which it is derived: "/srv/n.db" gives
    // "/srv/n.db.key". A PostgreSQL URL does not get here with an empty secret, since ParseOptions
    // refuses that pair.
    if (o.secret.empty()) o.secret = o.db + ".key";
    if (o.settings.empty()) o.settings = Engine::Application::AssetsPath() + "/Configs/GameSettings.json";
    return true;
}

}  // namespace Nimbo
