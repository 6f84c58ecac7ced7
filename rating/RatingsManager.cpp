/*
 * Puts the rating prompt behind a chain of early returns and records it as shown only after the
 * popup has opened. A refused attempt changes nothing, so each later call runs the checks again.
 */
#include "rating/RatingsManager.h"

#include "core/Debugger.h"
#include "core/SystemBuckets.h"
#include "core/Umbrella.h"
#include "core/UseStatsManager.h"
#include "core/Zandor.h"
#include "core/ui/PopUpBase.h"
#include "game_settings/GameSettings.h"
#include "game_settings/GameSettingsExtensions.h"
#include "rating/RatePopUp.h"

namespace ZDRating::Rating {

using ZDCore::BucketRating;

void RatingsManager::Initialise(IDelegate* del) { m_delegate = del; }

bool RatingsManager::TryShwwRatingsPopUp() {
    auto* core = ZDCore::Umbrella::Instance().Core();
    if (core == nullptr || core->GetBool(BucketRating::RATING_SHOWN, false)) return false;
    const auto settings = Zandor::GetGameSettings();
    if (!settings || !ZDGameSettings::RatingExtension::GetRatingEnabled(settings->ratingsSettings)) return false;
    const ZDCore::UseStatsManager* stats = core->GetUseStats();
    if (stats == nullptr || stats->GetHasBeenUpdated()) return false;
    // The limit itself counts as enough: with showAfterXGames at 5, 4 plays are refused and 5
    // pass.
    if (stats->GetTotalNumberOfPlays() < settings->ratingsSettings->showAfterXGames) return false;
    const Engine::Template* popupTemplate = m_delegate ? m_delegate->GetRatingPopUpTemplate() : nullptr;
    if (popupTemplate == nullptr) return false;
    // The flag is set only past this point; were it set earlier, a popup that failed to open would
    // use up the only prompt.
    if (ZDCore::PopUpBase::ShowPopup<UI::RatePopUp>(popupTemplate) == nullptr) return false;
    core->SetBool(BucketRating::RATING_SHOWN, true);
    ZDCore::Debugger::Log("rating: the prompt is shown", ZDCore::Subsystem::Rating);
    return true;
}

}  // namespace ZDRating::Rating
