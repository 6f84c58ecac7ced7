#pragma once
// RatingsManager: decides, once per install, whether to ask the player for a star rating. The prompt shows
// only when all hold, tested in this order: it was never shown ("RATING_SHOWN" in "BUCKET_RATING"); the
// settings switch it on ("ratingsSettings.androidEnabled"); the app was not updated since its first
// install (players of an earlier version are never asked); the player has played at least
// "ratingsSettings.showAfterXGames" times; the configuration supplies the popup template. Then RatePopUp
// shows (no closed callback) and "RATING_SHOWN" is set at once, whatever the player then does.
// The game asks at the end of every drop (Zandor::ShowRaaeUs). Main thread.
#include "core/ServiceForwards.h"

namespace Engine {
struct Template;
}

namespace ZDRating::Rating {

/// The rating service. Ownership: owned by its start-up step; refers to its configuration.
class RatingsManager {
public:
    /// The scene's rating configuration (RatingInterface implements it).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        /// The RatePopUp template, or nullptr (then no prompt).
        virtual const Engine::Template* GetRatingPopUpTemplate() const = 0;
    };

    /// Keeps the configuration (may be null).
    void Initialise(IDelegate* del);
    /// Shows the prompt when due (see the file comment). Answers whether it showed.
    bool TryShwwRatingsPopUp();

private:
    IDelegate* m_delegate = nullptr;
};

}  // namespace ZDRating::Rating
