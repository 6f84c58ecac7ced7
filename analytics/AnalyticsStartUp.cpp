/*
 * Builds the analytics handler, initialises it with the server's player id, or an empty one when
 * there is no server slot, and only then publishes it to the Umbrella. The Umbrella receives a raw
 * pointer while this step keeps ownership. Pause and quit are ignored until Run has created the
 * handler.
 */
#include "analytics/AnalyticsStartUp.h"

#include "analytics/AnalyticsHandler.h"
#include "core/Umbrella.h"
#include "core/access/ServerAccess.h"

namespace ZDAnalytics::Analytics {

// Defined here because destroying the unique_ptr member needs the complete AnalyticsHandler type,
// which the header only forward-declares.
AnalyticsStartUp::AnalyticsStartUp() = default;
AnalyticsStartUp::~AnalyticsStartUp() = default;

void AnalyticsStartUp::Run(ZDCore::Bootstrap&) {
    m_handler = std::make_unique<AnalyticsHandler>();
    auto* server = ZDCore::Umbrella::Instance().Server();
    m_handler->Initialize(server ? server->GetPlayerID() : std::string());
    ZDCore::Umbrella::Instance().InitialiseAnalyticsUmbrella(m_handler.get());
}

void AnalyticsStartUp::OnApplicationPause(bool paused) {
    if (m_handler) m_handler->DoOnApplicationPause(paused);
}

void AnalyticsStartUp::OnApplicationQuit() {
    if (m_handler) m_handler->DoOnApplicationQuit();
}

void AddStartUpSteps(ZDCore::StartUpTable& table) {
    table.Add({AnalyticsStartUp::NAME, ZDCore::StartUpPlace::ANALYTICS, ZDCore::PausePlace::ANALYTICS,
               [] { return std::make_unique<AnalyticsStartUp>(); }});
}

}  // namespace ZDAnalytics::Analytics
