#pragma once
// GameSettingsManager: holds the one current settings record and keeps it fresh.
//
// It starts from the record the scene's GameSettingsInterface hands over (the shipped document) or, without
// one, from the record defaults. Reading the record (GetGameSettings) asks the backend for the settings
// document whenever the last successful network answer is more than ten minutes old and no request is
// outstanding; the caller gets the current record at once and the answer arrives later:
//   - a stored answer older than the cache timeout (cache callback): its record becomes current, no event;
//   - the network answer (or a fresh stored one): its record becomes current, the backend cache is written
//     out, GameSettingsUpdated is raised;
//   - a failure: the current record stays, and the next read asks again (the time stamp moves only on
//     success).
// Records are replaced whole, never merged. A record of another game (gameID not "quibblet") never becomes
// current, whether it comes from the network or the stored answer. A new player (registered by the
// backend client) forgets the held state and asks again at once with cache timeout 0.
//
// Ownership: owned by Bootstrap for the process; owns its endpoint wrapper; shares the current record with
// its readers; the delegate is only used during Initialise. Main thread.
#include <cstdint>
#include <memory>

#include "game_settings/GameSettings.h"
#include "game_settings/GameSettingsServer.h"

namespace ZDGameSettings {

/// The settings service.
class GameSettingsManager : public ZDServer::Requests::GameSettingsServer::IDelegate {
public:
    /// Supplier of the shipped record (the scene's GameSettingsInterface).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        /// The shipped record, or null when there is none.
        virtual std::shared_ptr<GameSettings> GetGameSettings() = 0;
        /// True when the shipped record is the only one for this run (a designer's document given on the
        /// command line): the manager then neither asks the backend nor takes a stored answer.
        virtual bool KeepsShippedSettings() const { return false; }
    };

    /// ms between refreshes: a read later than this after the last success asks the backend again.
    static constexpr int64_t GAME_SETTINGS_REQUEST_DELAY = 600000;
    /// ms: the cache timeout passed with a request once settings are held.
    static constexpr int64_t GAME_SETTINGS_REQUEST_CACHE_TIME = 540000;

    /// A manager holding the record defaults, not yet initialised.
    GameSettingsManager();
    ~GameSettingsManager() override;
    GameSettingsManager(const GameSettingsManager&) = delete;
    GameSettingsManager& operator=(const GameSettingsManager&) = delete;

    /// Start-up: subscribes to new players, creates the endpoint wrapper and takes the shipped record from
    /// `del` (the defaults when `del` is null or has none). Sends nothing.
    void Initialise(IDelegate* del);
    /// The current record (never null). May start a refresh as a side effect (see the file comment).
    std::shared_ptr<GameSettings> GetGameSettings();
    /// True once a network or stored answer has been taken since start (or since the last new player).
    bool HasSettings() const { return m_hasSettings; }
    /// Sends a settings request now: cache timeout 540000 ms when settings are held, else 0.
    void RequestGameSettings();

    /// True while a request is outstanding.
    bool IsRequestSent() const { return m_requestSent; }
    /// Epoch ms of the last successful network answer (0 = never).
    int64_t GetLastGameSettingsRequestTime() const { return m_lastGameSettingsRequestTime; }

    // ---- the endpoint's outcomes (GameSettingsServer::IDelegate) ----
    /// The network answer: time stamp, record, cache written out, GameSettingsUpdated.
    void GetGameSettingsSuccess(const ZDServer::Server::ResponsePtr& objHandler) override;
    /// A stale stored answer: its "settings" hit becomes current; no event, the request stays outstanding.
    void GetGameSettingsCache(const ZDServer::Server::ResponsePtr& objHandler) override;
    /// The request failed: the current record stays.
    void GetGameSettingsFail() override;

    /// A new player was registered: forget the time stamp and the held state, and request again at once.
    void HandleNewPlayer();

private:
    /// Takes `record` as current unless it is null or another game's. True when taken.
    bool Take(const std::shared_ptr<GameSettings>& record, const char* source);

    std::shared_ptr<GameSettings> m_gameSettings;
    int64_t m_lastGameSettingsRequestTime = 0;
    bool m_requestSent = false;
    bool m_hasSettings = false;
    IDelegate* m_delegate = nullptr;
    std::unique_ptr<ZDServer::Requests::GameSettingsServer> m_server;
};

}  // namespace ZDGameSettings
