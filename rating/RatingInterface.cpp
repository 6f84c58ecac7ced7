/*
 * Resolves the configured path afresh on each request, so a template registered after an earlier
 * nullptr is still found.
 */
#include "rating/RatingInterface.h"

#include "engine/Resources.h"

namespace ZDRating::Rating {

const Engine::Template* RatingInterface::GetRatingPopUpTemplate() const {
    if (m_popUpPath.empty() || !Engine::Resources::Exists(m_popUpPath)) return nullptr;
    return Engine::Resources::Load(m_popUpPath);
}

}  // namespace ZDRating::Rating
