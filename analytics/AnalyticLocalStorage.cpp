/*
 * Keeps analytics batches as numbered page files until a player id exists. SaveEvents writes one
 * page per batch; GotUserID, run on settings updates or called by the owner, sends and deletes
 * them. The count is mirrored in a preference, so a new instance picks up the pages of an earlier
 * one.
 */
#include "analytics/AnalyticLocalStorage.h"

#include <filesystem>

#include "core/Debugger.h"
#include "core/DurableFile.h"
#include "core/JsonSerializer.h"
#include "core/Umbrella.h"
#include "core/access/ServerAccess.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "game_settings/GameSettingsEvents.h"
#include "server/ServerAnalytics.h"

namespace ZDAnalytics::Analytics {

using ZDCore::Debugger;
using ZDCore::Utils::DurableFile;

AnalyticLocalStorage::~AnalyticLocalStorage() { ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(this); }

std::string AnalyticLocalStorage::PagePath(int32_t n) {
    const std::string& folder = Engine::Application::PersistentDataPath();
    return (folder.empty() ? std::string() : folder + "/") + SAVE_FILE + std::to_string(n);
}

void AnalyticLocalStorage::Init(std::function<std::string()> playerId) {
    m_playerId = std::move(playerId);
    // A negative stored count is treated as no pages, since the count also names the next file.
    m_numPages = std::max(0, Engine::Preferences::GetInt(PREFS_KEY, 0));
    ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(this);
    ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(this, [this] { GotUserID(); });
}

void AnalyticLocalStorage::SaveEvents(const ZDCore::Utils::JsonList& events) {
    std::optional<std::string> text = ZDCore::Utils::JsonSerializer::JsonEncode(ZDCore::Utils::JsonValue(events));
    std::string error;
    if (!text || !DurableFile::Replace(PagePath(m_numPages), *text, error)) {
        Debugger::Error("analytics: cannot write page " + std::to_string(m_numPages) + ": " + error);
        return;
    }
    // The count doubles as the next page's number: with pages 0 and 1 on disk it is 2, and the
    // next batch goes to page 2. It moves only after a successful write, so a failed page leaves
    // no gap.
    ++m_numPages;
    Engine::Preferences::SetInt(PREFS_KEY, m_numPages);
    Engine::Preferences::Save();
}

void AnalyticLocalStorage::GotUserID() {
    if (m_numPages == 0 || !m_playerId || m_playerId().empty()) return;
    // Without a server slot the pages and the count stay as they are, waiting for a later call.
    if (!ZDCore::Umbrella::Instance().Server()) return;
    for (int32_t n = 0; n < m_numPages; ++n) {
        const std::string path = PagePath(n);
        std::optional<std::string> text = DurableFile::Read(path);
        if (!text) continue;
        bool ok = false;
        ZDCore::Utils::JsonValue page = ZDCore::Utils::JsonSerializer::JsonDecode(*text, ok);
        if (ok && page.IsList()) {
            // Queued requests marked to retry from disk are in the cache file when Send returns, so the
            // page can go at once.
            ZDServer::Requests::ServerAnalytics::Send(ZDServer::Requests::AnalyticsOptions(page.AsList(), false), {}, {});
        } else {
            Debugger::Error("analytics: page " + path + " is not a JSON array; removed unsent");
        }
        // The error_code overload keeps a failed removal from throwing and cutting the loop short.
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    m_numPages = 0;
    Engine::Preferences::SetInt(PREFS_KEY, 0);
    Engine::Preferences::Save();
}

}  // namespace ZDAnalytics::Analytics
