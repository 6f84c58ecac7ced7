#pragma once
// nimbo-server's command line.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "backend/AccessLog.h"

namespace Nimbo {

/// Everything the command line sets, with its defaults.
struct Options {
    std::string bind = "127.0.0.1";  ///< listening address: loopback unless asked otherwise
    int port = 8787;                 ///< 0 = any free port (printed on the first line of stdout)
    std::string db;                  ///< database file or "postgresql://..." URL; default <data folder>/nimbo.db
    std::string secret;              ///< server secret file; default <db>.key (a SQLite file only)
    std::string settings;            ///< settings document; default <assets>/Configs/GameSettings.json
    bool settingsGiven = false;      ///< --settings was given (then the file must exist)
    std::string content;             ///< content folder; default <data folder>/content
    uint64_t maxMediaBytes = 16u << 20;  ///< largest media file served from <content>/media (larger: 403)
    std::string cert;                ///< TLS certificate chain (PEM); with key: HTTPS
    std::string key;                 ///< TLS private key (PEM)
    std::string adminToken;          ///< enables the admin routes; also read from NIMBO_ADMIN_TOKEN
    int threads = 0;                 ///< event-loop threads; 0 = one per core
    int handlerThreads = 64;         ///< threads answering the requests that may wait on the database
    std::size_t maxBody = 1 << 20;   ///< largest accepted request body, bytes
    std::size_t maxRequestLine = 16 * 1024;  ///< bytes of the request line (414 past it)
    std::size_t maxHeaderBytes = 16 * 1024;  ///< bytes of the header fields (431 past it)
    std::size_t maxHeaders = 100;            ///< header fields (431 past them)
    std::size_t maxConnections = 10000;      ///< open connections (503 past them)
    std::chrono::milliseconds headerTimeout{10000};  ///< to receive a request header (408)
    std::chrono::milliseconds bodyTimeout{10000};    ///< between body bytes (408)
    std::chrono::milliseconds idleTimeout{30000};    ///< idle keep-alive connection (closed)
    std::chrono::milliseconds writeTimeout{10000};   ///< client not taking its answer (closed)
    std::chrono::milliseconds shutdownTimeout{5000}; ///< SIGTERM: longest wait for requests in flight
    std::vector<std::string> trustedProxies;         ///< peers whose X-Forwarded-For names the client
    int registerPerMinute = 60;      ///< registrations per client address and minute (token refill); 0 = no limit
    int registerBurst = 60;          ///< registrations a client address may make at once (bucket size)
    std::size_t maxText = 1024;      ///< longest text field of a request, bytes (400 naming the field)
    LogFormat logFormat = LogFormat::Text;
    LogLevel logLevel = LogLevel::Info;
    bool log = false;                ///< --log: log everything (level debug), the kit's diagnostics included
};

/// What the command line asks for.
enum class ParseOutcome { Run, Help, Error };

/// Reads argv into `options` (flags as "--flag value" or "--flag=value"). Error: `error` holds a one-line
/// reason (unknown flag, missing or bad value).
ParseOutcome ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

/// Fills the defaults that depend on the environment (data folder, shipped settings document), creating the
/// data folder when it is used. False, with `error`, when the folder cannot be made.
bool ApplyDefaults(Options& options, std::string& error);

/// What `nimbo-server backup` is given.
struct BackupOptions {
    std::string db;   ///< the SQLite database to copy
    std::string out;  ///< the copy to write
};

/// Reads the arguments after "backup" (`argv[0]` is "backup"). Error: `error` says why.
ParseOutcome ParseBackupOptions(int argc, const char* const* argv, BackupOptions& options, std::string& error);

/// The --help text.
std::string UsageText();

}  // namespace Nimbo
