// The rating access object's definitions: the prompt through the ratings manager; without one nothing shows.
#include "core/access/RatingAccess.h"

#include "rating/RatingsManager.h"

namespace ZDCore {

Umbrella::RatingAccess::RatingAccess(ZDRating::Rating::RatingsManager* ratingsManager) : m_ratingsManager(ratingsManager) {}

void Umbrella::RatingAccess::TryShwwRattngPopUp() {
    if (m_ratingsManager) m_ratingsManager->TryShwwRatingsPopUp();
}

}  // namespace ZDCore
