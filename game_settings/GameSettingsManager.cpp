/*
 * Holds the current settings record and refreshes it on demand. Reading the record is what
 * triggers a request once the last answer is old enough; the caller gets the current record
 * meanwhile, and the answer replaces it later through Take. The time of the last answer, the
 * request flag and the has-settings flag steer when to ask and how old a cached answer may be.
 */
#include "game_settings/GameSettingsManager.h"

#include "core/Debugger.h"
#include "core/TimeUtils.h"
#include "core/Umbrella.h"
#include "game_settings/GameSettingsEvents.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerEvents.h"

namespace ZDGameSettings {

using ZDCore::Debugger;
using ZDCore::Subsystem;

GameSettingsManager::GameSettingsManager() : m_gameSettings(std::make_shared<GameSettings>()) {}

// The subscribed lambda captures this, so it must be gone before the manager is.
GameSettingsManager::~GameSettingsManager() { ZDServer::Events::ServerEvents::NewPlayer.Unsubscribe(this); }

void GameSettingsManager::Initialise(IDelegate* del) {
    m_delegate = del;
    // Unsubscribing first keeps a repeated Initialise from handling each new player twice.
    ZDServer::Events::ServerEvents::NewPlayer.Unsubscribe(this);
    ZDServer::Events::ServerEvents::NewPlayer.Subscribe(
        this, [this](const std::shared_ptr<ZDServer::Player::Player>&) { HandleNewPlayer(); });
    m_server = std::make_unique<ZDServer::Requests::GameSettingsServer>(this);
    std::shared_ptr<GameSettings> shipped = m_delegate ? m_delegate->GetGameSettings() : nullptr;
    // Falling back to a default record keeps m_gameSettings from ever being null.
    m_gameSettings = shipped ? std::move(shipped) : std::make_shared<GameSettings>();
    m_lastGameSettingsRequestTime = 0;
    m_requestSent = false;
    m_hasSettings = false;
}

std::shared_ptr<GameSettings> GameSettingsManager::GetGameSettings() {
    const int64_t now = ZDCore::Utils::TimeUtils::GetEpochTimeMills();
    // A last time of 0 makes the request overdue at once; the flag stops further reads from asking
    // again while one is pending.
    if (now - m_lastGameSettingsRequestTime > GAME_SETTINGS_REQUEST_DELAY && !m_requestSent) RequestGameSettings();
    return m_gameSettings;
}

void GameSettingsManager::RequestGameSettings() {
    if (!m_server) return;  // not initialised: nothing to ask with
    if (m_delegate && m_delegate->KeepsShippedSettings()) return;
    // Set before the call, so that an answer arriving during it can still clear the flag.
    m_requestSent = true;
    m_server->GetGameSettings(m_hasSettings ? GAME_SETTINGS_REQUEST_CACHE_TIME : 0);
}

bool GameSettingsManager::Take(const std::shared_ptr<GameSettings>& record, const char* source) {
    if (!record) return false;
    if (m_delegate && m_delegate->KeepsShippedSettings()) return false;
    if (!record->IsThisGame()) {
        Debugger::Warning(std::string("settings: the ") + source + " holds another game's document (\"" +
                              record->gameID + "\"); the current settings stay",
                          Subsystem::GameSettings);
        return false;
    }
    // Only the pointer is swapped; holders of the old record keep it unchanged.
    m_gameSettings = record;
    return true;
}

void GameSettingsManager::GetGameSettingsSuccess(const ZDServer::Server::ResponsePtr& objHandler) {
    m_requestSent = false;
    m_hasSettings = true;
    m_lastGameSettingsRequestTime = ZDCore::Utils::TimeUtils::GetEpochTimeMills();
    if (!objHandler) return;
    std::shared_ptr<GameSettings> record = objHandler->GetHelperObject<GameSettings>();
    if (!record) record = objHandler->GetHit<GameSettings>(GameSettings::OBJECT_ID);
    // A refused record is neither written to the cache nor announced.
    if (!Take(record, "answer")) return;
    if (auto* server = ZDCore::Umbrella::Instance().Server()) server->WriteOutCache();
    GameSettingsEvents::SendGameSettingsUpdatedEvent();
}

void GameSettingsManager::GetGameSettingsCache(const ZDServer::Server::ResponsePtr& objHandler) {
    // The request time and flag stay untouched, so a stored answer does not stand in for the
    // network one.
    m_hasSettings = true;
    if (objHandler) Take(objHandler->GetHit<GameSettings>(GameSettings::OBJECT_ID), "stored answer");
}

// The last time is not moved, so the next read may ask again without waiting.
void GameSettingsManager::GetGameSettingsFail() { m_requestSent = false; }

void GameSettingsManager::HandleNewPlayer() {
    // Both resets come before the request, so it goes out with a cache time of 0.
    m_lastGameSettingsRequestTime = 0;
    m_hasSettings = false;
    RequestGameSettings();
}

}  // namespace ZDGameSettings
