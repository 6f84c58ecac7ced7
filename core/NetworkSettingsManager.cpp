/*
 * Decides whether a game may start while the device is offline. CheckCanPlay gathers the
 * connection state, popup availability, thresholds and usage counts, then leaves the decision to
 * CanPlay, which has no side effects. Only a refusal sends the analytics event and shows the
 * popup.
 */
#include "core/NetworkSettingsManager.h"

#include <string>

#include "core/Debugger.h"

#include "core/Umbrella.h"
#include "core/UseStatsManager.h"
#include "engine/Application.h"
#include "platform/NetworkSettings.h"

namespace ZDCore {

void NetworkSettingsManager::Initialise(IForceConnectionPopUp* del) { m_delegate = del; }

bool NetworkSettingsManager::IsInAirplaneMode() const {
    return Platform::NetworkSettings::IsAirplaneModeOn() || !Engine::Application::InternetReachable();
}

bool NetworkSettingsManager::CanPlay(bool airplaneMode, bool hasPopUp,
                                     const std::optional<ForceConnectionThresholds>& settings, int plays, int boots,
                                     int sessions) {
    // The order matters: settings is tested before it is dereferenced.
    if (!airplaneMode || !hasPopUp || !settings || !settings->enabled) return true;
    // All three counts must reach their minimum. With minimums of 3 plays, 2 boots and 5 sessions,
    // counts of 3, 2 and 4 still let the player on.
    const bool pastThresholds = plays >= settings->showAfterXGames && boots >= settings->showAfterXBoots &&
                                sessions >= settings->showAfterXSessions;
    return !pastThresholds;
}

bool NetworkSettingsManager::CheckCanPlay(std::function<void()> closeCallback) {
    const bool airplane = IsInAirplaneMode();
    if (!airplane) return true;  // the cheap, common answer
    const bool hasPopUp = m_delegate != nullptr && m_delegate->HasForceConnectionPopUp();
    std::optional<ForceConnectionThresholds> settings;
    if (m_thresholdsSource) settings = m_thresholdsSource();
    Umbrella& u = Umbrella::Instance();
    const UseStatsManager* stats = u.Core() ? u.Core()->GetUseStats() : nullptr;
    // Missing statistics count as 0, so any minimum above 0 keeps play open, while minimums of 0
    // are still met.
    const int plays = stats ? stats->GetTotalNumberOfPlays() : 0;
    const int boots = stats ? stats->GetNumberOfBoots() : 0;
    const int sessions = stats ? stats->GetNumberOfSessions() : 0;
    if (CanPlay(airplane, hasPopUp, settings, plays, boots, sessions)) return true;
    Debugger::Log("play gate: no connection after " + std::to_string(boots) + " boots, " + std::to_string(sessions) +
                  " sessions and " + std::to_string(plays) + " plays; showing the force-connection popup");
    if (u.Analytics()) u.Analytics()->SendEvent("no_internet_connection");
    // m_delegate cannot be null here, because CanPlay refuses only when hasPopUp is true.
    m_delegate->ShowForceConnectionPopUp(std::move(closeCallback));
    return false;
}

}  // namespace ZDCore
