/*
 * Builds the connection settings in layers and keeps them in process-wide state. Current()
 * triggers Reload on first use, which takes the defaults, reads the file and lays the overrides on
 * top. Overrides are stored apart from the settings, so they survive a reload.
 */
#include "server/ServerSettings.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "core/Debugger.h"
#include "core/JsonSerializer.h"
#include "engine/Application.h"
#include "engine/web/WebRequest.h"

namespace ZDServer::Server {

namespace {
struct State {
    ServerSettings settings;
    bool loaded = false;
    std::optional<std::string> serverUrl;
    std::optional<std::string> caFile;
};
State& S() {
    static State state;
    return state;
}

// Passes on the CA path even when it is empty, so that one from an earlier load does not stay in
// the engine.
void Apply(ServerSettings& settings) {
    if (S().serverUrl) settings.liveBaseURL = settings.uatBaseURL = *S().serverUrl;
    if (S().caFile) settings.caFile = *S().caFile;
    Engine::WebRequests::SetCaFile(settings.caFile);
}

void ReadFile(ServerSettings& settings, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    bool ok = false;
    ZDCore::Utils::JsonValue json = JSON::JsonDecode(text.str(), ok);
    if (!ok || !json.IsTable()) {
        ZDCore::Debugger::Warning("server.json is not a JSON table; using the defaults", ZDCore::Subsystem::Server);
        return;
    }
    auto url = [&](const char* key, std::string& target) {
        const ZDCore::Utils::JsonValue* v = json.Find(key);
        if (!v || !v->IsString()) return;
        std::string normalised = ServerSettings::NormaliseBaseUrl(v->AsString());
        if (normalised.empty())
            ZDCore::Debugger::Warning(std::string("server.json: ") + key + " is not an http(s) URL; ignored",
                                      ZDCore::Subsystem::Server);
        else
            target = normalised;
    };
    url("live_base_url", settings.liveBaseURL);
    url("uat_base_url", settings.uatBaseURL);
    if (const auto* ca = json.Find("ca_file"); ca && ca->IsString()) settings.caFile = ca->AsString();
}
}  // namespace

// A base ending in "/api" comes back ending in "/api/"; one containing "?" or "#" gives "". The
// prefix test is case-sensitive and also ensures that back() has a character to read.
std::string ServerSettings::NormaliseBaseUrl(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return {};
    if (url.find_first_of(" \t\r\n?#") != std::string::npos) return {};
    return url.back() == '/' ? url : url + "/";
}

const ServerSettings& ServerSettings::Current() {
    if (!S().loaded) Reload(Engine::Application::PersistentDataPath() + "/server.json");
    return S().settings;
}

bool ServerSettings::SetServerUrl(const std::string& url) {
    std::string normalised = NormaliseBaseUrl(url);
    if (normalised.empty()) {
        ZDCore::Debugger::Error("--server-url must be an http:// or https:// URL", ZDCore::Subsystem::Server);
        return false;
    }
    S().serverUrl = normalised;
    // Before the first load the value only waits in the state; afterwards it takes effect at once,
    // also through references from Current().
    if (S().loaded) Apply(S().settings);
    return true;
}

void ServerSettings::SetCaFile(const std::string& path) {
    S().caFile = path;
    if (S().loaded) Apply(S().settings);
}

void ServerSettings::Reload(const std::string& path) {
    ServerSettings settings;
    // Filling a fresh object means that a key removed from the file falls back to its default.
    ReadFile(settings, path);
    Apply(settings);
    S().settings = settings;
    S().loaded = true;
}

void ServerSettings::Reset() {
    // Also clears the loaded flag, so the next Current() reads the file again.
    S() = State{};
    Engine::WebRequests::SetCaFile("");
}

}  // namespace ZDServer::Server
