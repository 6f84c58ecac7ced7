#pragma once
// The start-up step of the rating service: the ratings manager with the scene's rating configuration and
// the Rating slot of the Umbrella.
#include <memory>

#include "core/StartUp.h"

namespace ZDRating::Rating {

class RatingsManager;

/// The rating service's step. Ownership: owns the ratings manager.
class RatingStartUp final : public ZDCore::StartUpStep {
public:
    /// The step's name in the start-up table and the log.
    static constexpr const char* NAME = "Rating";

    RatingStartUp();
    ~RatingStartUp() override;
    /// Creates the manager and fills the Umbrella's Rating slot.
    void Run(ZDCore::Bootstrap& bootstrap) override;

private:
    std::unique_ptr<RatingsManager> m_ratingsManager;
};

/// Adds the rating service's step to the start-up table.
void AddStartUpSteps(ZDCore::StartUpTable& table);

}  // namespace ZDRating::Rating
