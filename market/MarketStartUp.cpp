/*
 * Brings the market up in a fixed order and keeps its manager alive for as long as the step
 * exists.
 */
#include "market/MarketStartUp.h"

#include "core/Umbrella.h"
#include "core/access/AnalyticsAccess.h"
#include "market/MarketManager.h"

namespace ZDMarket {

MarketStartUp::MarketStartUp() = default;
MarketStartUp::~MarketStartUp() = default;

void MarketStartUp::Run(ZDCore::Bootstrap&) {
    m_manager = std::make_unique<MarketManager>();
    ZDCore::Umbrella::Instance().InitialiseMarketUmbrella(m_manager.get());
    m_manager->Initialise();
    // Comes after Initialise because the manager passes the handler straight to its product
    // manager, which does not exist earlier.
    if (auto* analytics = ZDCore::Umbrella::Instance().Analytics())
        m_manager->SetAnalyticsHandler(analytics->GetAnalyticsHandler());
}

void AddStartUpSteps(ZDCore::StartUpTable& table) {
    table.Add({MarketStartUp::NAME, ZDCore::StartUpPlace::MARKET, ZDCore::PausePlace::NONE,
               [] { return std::make_unique<MarketStartUp>(); }});
}

}  // namespace ZDMarket
