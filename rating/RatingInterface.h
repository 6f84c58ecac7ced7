#pragma once
// RatingInterface: the scene's rating configuration — the RatePopUp template, found by its resource path
// when the manager first asks.
#include <string>

#include "engine/Component.h"
#include "rating/RatingsManager.h"

namespace ZDRating::Rating {

/// The rating configuration component. Ownership: owned by its GameObject.
class RatingInterface : public Engine::Component, public RatingsManager::IDelegate {
public:
    /// Uses the template registered at `resourcePath`.
    void SetRatingPopUpPath(std::string resourcePath) { m_popUpPath = std::move(resourcePath); }
    /// The template at the configured path, or nullptr (no path, or nothing registered there).
    const Engine::Template* GetRatingPopUpTemplate() const override;

private:
    std::string m_popUpPath;
};

}  // namespace ZDRating::Rating
