#pragma once
// The rating access object: asks the ratings manager to show its one-time prompt when due. Without a
// manager nothing is shown.
#include "core/Umbrella.h"

namespace ZDCore {

/// Rating access. Ownership: owned by the Umbrella; refers to the manager owned by Bootstrap.
class Umbrella::RatingAccess {
public:
    /// Wraps the ratings manager (may be null).
    explicit RatingAccess(ZDRating::Rating::RatingsManager* ratingsManager);
    /// Shows the rating prompt when the manager decides it is due.
    void TryShwwRattngPopUp();
    /// The manager, or nullptr.
    ZDRating::Rating::RatingsManager* GetRatingsManager() const { return m_ratingsManager; }

private:
    ZDRating::Rating::RatingsManager* m_ratingsManager;
};

}  // namespace ZDCore
