/*
 * Creates the ratings manager during start-up and hands the Umbrella a plain pointer to it, while
 * the step keeps ownership.
 */
#include "rating/RatingStartUp.h"

#include "core/Bootstrap.h"
#include "core/Umbrella.h"
#include "rating/RatingInterface.h"
#include "rating/RatingsManager.h"

namespace ZDRating::Rating {

// Defined here because destroying the unique_ptr needs the complete RatingsManager, which the
// header only forward-declares.
RatingStartUp::RatingStartUp() = default;
RatingStartUp::~RatingStartUp() = default;

void RatingStartUp::Run(ZDCore::Bootstrap& bootstrap) {
    m_ratingsManager = std::make_unique<RatingsManager>();
    m_ratingsManager->Initialise(bootstrap.GetConfiguration().ratingInterface);
    ZDCore::Umbrella::Instance().InitialiseRatingUmbrella(m_ratingsManager.get());
}

void AddStartUpSteps(ZDCore::StartUpTable& table) {
    table.Add({RatingStartUp::NAME, ZDCore::StartUpPlace::RATING, ZDCore::PausePlace::NONE,
               [] { return std::make_unique<RatingStartUp>(); }});
}

}  // namespace ZDRating::Rating
