// The ratings manager is not part of this build yet: the prompt is never shown.
#include "core/access/RatingAccess.h"

namespace ZDCore {

Umbrella::RatingAccess::RatingAccess(ZDRating::Rating::RatingsManager* ratingsManager) : m_ratingsManager(ratingsManager) {}

void Umbrella::RatingAccess::TryShwwRattngPopUp() {}

}  // namespace ZDCore
