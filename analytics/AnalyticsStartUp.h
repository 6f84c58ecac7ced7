#pragma once
// The start-up step of analytics: the handler, initialised with the stored backend player id (none while
// the player is not registered), and the Analytics slot of the Umbrella. It flushes the handler when the
// app pauses and when it quits.
#include <memory>

#include "core/StartUp.h"

namespace ZDAnalytics::Analytics {

class AnalyticsHandler;

/// The analytics step. Ownership: owns the handler.
class AnalyticsStartUp final : public ZDCore::StartUpStep {
public:
    static constexpr const char* NAME = "Analytics";

    AnalyticsStartUp();
    ~AnalyticsStartUp() override;

    void Run(ZDCore::Bootstrap& bootstrap) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    /// The handler (nullptr before the step ran).
    AnalyticsHandler* GetAnalyticsHandler() const { return m_handler.get(); }

private:
    std::unique_ptr<AnalyticsHandler> m_handler;
};

/// Adds the analytics step to the start-up table.
void AddStartUpSteps(ZDCore::StartUpTable& table);

}  // namespace ZDAnalytics::Analytics
