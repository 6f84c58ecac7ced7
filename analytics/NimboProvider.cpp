/*
 * Turns events into records and collects them in memory until the batch is full or a flush is
 * requested. The player id decides where a batch goes: to the server when there is one, otherwise
 * to a page file that is sent once an id arrives.
 */
#include "analytics/NimboProvider.h"

#include "core/TimeUtils.h"
#include "core/Umbrella.h"
#include "core/UseStatsManager.h"
#include "core/access/CoreAccess.h"
#include "server/ServerAnalytics.h"

namespace ZDAnalytics::Analytics {

using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

NimboProvider::NimboProvider() : Provider(NAME) {
    // The callback reads the id at call time, so the storage sees later changes.
    m_localStorage.Init([this] { return m_userId; });
}

void NimboProvider::SetUserId(const std::string& userId) {
    Provider::SetUserId(userId);
    // The base call must come first, because GotUserID asks for the id through that callback and
    // returns if it is still empty.
    if (!userId.empty()) m_localStorage.GotUserID();
}

bool NimboProvider::IsMandatory(const std::string& eventName) const {
    if (!m_nimboList) return false;
    for (const auto& name : *m_nimboList)
        if (name == eventName) return true;
    return false;
}

void NimboProvider::LogEventInternal(const std::string& eventName, const EventParameters& parameters) {
    if (!m_logEvents && !IsMandatory(eventName)) return;
    int64_t sessionSeconds = 0;
    if (auto* core = ZDCore::Umbrella::Instance().Core())
        if (auto* stats = core->GetUseStats()) sessionSeconds = stats->GetAccumulativeSessionTimeSeconds();
    JsonTable record;
    record.Reserve(5);
    record.Set("cumulative_session_time", sessionSeconds);
    record.Set("event_type", eventName);
    record.Set("parameters", parameters ? JsonValue(*parameters) : JsonValue());
    record.Set("device_time_ms", ZDCore::Utils::TimeUtils::GetEpochTimeMills());
    // Numbers records from 0 for this provider's lifetime; flushing does not reset it, so after a
    // first batch of 0 to 29 the next starts at 30.
    record.Set("order", m_order++);
    m_eventCache.emplace_back(std::move(record));
    if (m_eventCache.size() >= MAX_CACHE_ENTRY_COUNT) FlushCache();
}

void NimboProvider::FlushCache() {
    if (m_eventCache.empty()) return;
    if (m_userId.empty())
        m_localStorage.SaveEvents(m_eventCache);
    else
        ZDServer::Requests::ServerAnalytics::Send(ZDServer::Requests::AnalyticsOptions(m_eventCache, false), {}, {});
    m_eventCache.clear();
}

}  // namespace ZDAnalytics::Analytics
