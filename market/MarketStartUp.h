#pragma once
// The start-up step of the market: creates the market manager, fills the Market slot of the Umbrella,
// initialises the manager (its fetches go out at once) and gives it the analytics handler (analytics starts
// earlier).
#include <memory>

#include "core/StartUp.h"

namespace ZDMarket {

class MarketManager;

/// The market step. Ownership: owns the market manager.
class MarketStartUp final : public ZDCore::StartUpStep {
public:
    static constexpr const char* NAME = "Market";

    MarketStartUp();
    ~MarketStartUp() override;
    void Run(ZDCore::Bootstrap& bootstrap) override;
    /// The manager (nullptr before the step ran).
    MarketManager* GetMarketManager() const { return m_manager.get(); }

private:
    std::unique_ptr<MarketManager> m_manager;
};

/// Adds the market step to the start-up table.
void AddStartUpSteps(ZDCore::StartUpTable& table);

}  // namespace ZDMarket
