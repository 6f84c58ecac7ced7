#pragma once
// nimbo-server's command line.
#include <cstddef>
#include <string>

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
    std::string cert;                ///< TLS certificate chain (PEM); with key: HTTPS
    std::string key;                 ///< TLS private key (PEM)
    std::string adminToken;          ///< enables the admin routes; also read from NIMBO_ADMIN_TOKEN
    int threads = 128;               ///< worker threads (each serves one connection at a time)
    std::size_t maxBody = 1 << 20;   ///< largest accepted request body, bytes
    bool log = false;                ///< log to stderr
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
