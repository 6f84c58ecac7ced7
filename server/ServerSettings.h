#pragma once
// Where the backend client connects: the live and UAT base URLs and the CA file for HTTPS.
//
// Sources, later ones winning: the defaults (the local nimbo-server, "http://127.0.0.1:8787/" for both);
// "server.json" in the persistent data folder, {"live_base_url": text, "uat_base_url": text, "ca_file":
// text} (each key optional); then the command line (--server-url sets both base URLs, --ca-file the CA
// file), handed over with SetServerUrl / SetCaFile before the backend client starts. Base URLs must be
// http:// or https:// and are given a trailing "/" when they lack one; anything else is refused (logged)
// and the earlier value kept. HTTPS is always verified: against the CA file when one is set, else the
// system's CA store.
//
// Ownership: process-wide values. Main thread, before and during start-up.
#include <string>

namespace ZDServer::Server {

/// The backend connection settings.
class ServerSettings {
public:
    std::string liveBaseURL = "http://127.0.0.1:8787/";  ///< base URL of the live environment, ends in "/"
    std::string uatBaseURL = "http://127.0.0.1:8787/";   ///< base URL of the UAT (and staging) environment
    std::string caFile;                                   ///< CA bundle for HTTPS; empty = system store

    /// The settings in effect: on first use the defaults, then server.json from the persistent data
    /// folder, then the overrides set so far. The CA file is handed to the engine's web requests.
    static const ServerSettings& Current();
    /// Overrides both base URLs (--server-url). False (and nothing changes) for a URL that is not http(s).
    static bool SetServerUrl(const std::string& url);
    /// Overrides the CA file (--ca-file).
    static void SetCaFile(const std::string& path);
    /// Reads the settings again from the defaults, `path` (a server.json; missing = none) and the overrides.
    static void Reload(const std::string& path);
    /// Back to the defaults without overrides (tests).
    static void Reset();

    /// `url` with a trailing "/", or "" when it is not an http(s) URL.
    static std::string NormaliseBaseUrl(const std::string& url);
};

}  // namespace ZDServer::Server
