// Use statistics. The session event's UI names: the core UI canvas's direct children are visited from the
// last to the first (the last drawn on top); inactive children are skipped; each remaining child is a
// candidate (sorting layer value and order of the canvas on it or its nearest ancestor, its name), a popup
// candidate when the popup test says so, a screen candidate otherwise. The best of each kind has the
// greater layer value, or an equal one and the greater order; on a full tie the first visited stays.
#include "core/UseStatsManager.h"

#include <string_view>
#include <utility>

#include "core/SaveDataManager.h"
#include "core/SystemBuckets.h"
#include "core/TimeUtils.h"
#include "core/Umbrella.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"

namespace ZDCore {

using Bucket = BucketUseStats;
using ZDAnalytics::Analytics::AnalyticsParam;
using ZDAnalytics::Analytics::AnalyticsParams;

namespace {

// Built on first call, so a test can be installed before any manager exists. It is shared by all
// managers and starts empty.
UseStatsManager::PopUpTest& PopUpTestSlot() {
    static UseStatsManager::PopUpTest test;
    return test;
}

int64_t Now() { return Utils::TimeUtils::GetEpochTimeMills(); }

// Keeps the better of two items, layer before order. Against a best of layer 2, order 5, a
// candidate (3, 0) or (2, 6) wins, while (2, 5) is refused because both comparisons are strict.
void Offer(std::optional<VisibleAnalyticItem>& best, VisibleAnalyticItem candidate) {
    if (!best || candidate.layerValue > best->layerValue ||
        (candidate.layerValue == best->layerValue && candidate.sortOrder > best->sortOrder))
        best = std::move(candidate);
}

}  // namespace

// The session clock starts at construction, so session durations have a starting point before the
// first resume arrives.
UseStatsManager::UseStatsManager() : m_sessionStartTime(Now()) {}

std::string UseStatsManager::GetApplicationVersion() { return Engine::Application::Version(); }

// Must run before the stored counters mean anything: without a store the getters that read it fall
// back to 0 or false.
void UseStatsManager::Initialise(SaveDataManager* saveDataManager) {
    m_saveDataManager = saveDataManager;
    SaveDataManager* s = m_saveDataManager;
    if (s == nullptr) return;
    // 0 stands for not yet stored, so the install time is written once and later boots leave it
    // alone.
    if (s->GetLong(Bucket::INSTALL_TIME, "", 0) == 0) s->SetLong(Bucket::INSTALL_TIME, "", Now());
    s->SetInt(Bucket::BOOT_COUNT, "", s->GetInt(Bucket::BOOT_COUNT, "", 0) + 1);
    // Runs before the version check, which writes 0 over it on a change: the boot that first sees
    // a version is stored as 0, the next as 1.
    s->SetInt(Bucket::BOOT_COUNT_THIS_VERSION, "", s->GetInt(Bucket::BOOT_COUNT_THIS_VERSION, "", 0) + 1);
    const std::string version = GetApplicationVersion();
    // Any difference counts as a change, a return to an older version included. The total counters
    // are left untouched.
    if (s->GetString(Bucket::CURRENT_INSTALL_VERSION, "", "") != version) {
        s->SetInt(Bucket::SESSION_COUNT_THIS_VERSION, "", 0);
        s->SetInt(Bucket::BOOT_COUNT_THIS_VERSION, "", 0);
        s->SetString(Bucket::CURRENT_INSTALL_VERSION, "", version);
    }
    // Written only while empty, so it survives updates and GetHasBeenUpdated can compare against
    // it.
    if (s->GetString(Bucket::ORIGINAL_INSTALL_VERSION, "", "").empty())
        s->SetString(Bucket::ORIGINAL_INSTALL_VERSION, "", version);
}

// A resume opens a new session and a pause closes the current one.
void UseStatsManager::DoOnApplicationPause(bool paused) {
    const int64_t now = Now();
    SaveDataManager* s = m_saveDataManager;
    if (!paused) {
        if (s) {
            s->SetInt(Bucket::SESSION_COUNT, "", s->GetInt(Bucket::SESSION_COUNT, "", 0) + 1);
            s->SetInt(Bucket::SESSION_COUNT_THIS_VERSION, "", s->GetInt(Bucket::SESSION_COUNT_THIS_VERSION, "", 0) + 1);
        }
        // Restarting the clock here keeps the time spent in the background out of the next
        // session's length.
        m_sessionStartTime = now;
        m_sessionEnded = false;
        return;
    }
    m_sessionEnded = true;
    if (s) {
        s->SetLong(Bucket::SESSION_FINISHED_TIME_STAMP, "", now);
        // Adds this session's length to the total: 60,000 ms stored and a 30,000 ms session give
        // 90,000.
        s->SetLong(Bucket::ACCUMULATIVE_SESSION_TIME, "",
                   s->GetLong(Bucket::ACCUMULATIVE_SESSION_TIME, "", 0) + (now - m_sessionStartTime));
    }
    Umbrella& u = Umbrella::Instance();
    // Either slot may still be empty; then the advert counts as not showing and the event carries
    // no UI names.
    const bool adShowing = u.Ads() && u.Ads()->IsAdShowing();
    const Engine::Canvas* canvas = u.Core() ? u.Core()->GetCanvas() : nullptr;
    if (auto params = BuildSessionEvent(m_sessionStartTime, now, adShowing, canvas, PopUpTestSlot())) {
        // Sending comes before the move below, which empties params. A session too short for an
        // event leaves m_lastSessionEvent as it was.
        if (u.Analytics()) u.Analytics()->SendEvent(SESSION_EVENT, *params);
        m_lastSessionEvent = std::move(params);
    }
}

void UseStatsManager::DoOnApplicationQuit() {
    // A quit that follows a pause finds the session already closed, so its time is not added
    // twice.
    if (!m_sessionEnded) DoOnApplicationPause(true);
}

void UseStatsManager::RecordANewPlay() {
    // Counted even without a store; only the lifetime total needs one.
    ++m_gamesPlayedThisBoot;
    if (m_saveDataManager)
        m_saveDataManager->SetInt(Bucket::TOTAL_NUMBER_OF_PLAYS, "",
                                  m_saveDataManager->GetInt(Bucket::TOTAL_NUMBER_OF_PLAYS, "", 0) + 1);
}

int UseStatsManager::GetTotalNumberOfPlays() const { return GetStoredInt(Bucket::TOTAL_NUMBER_OF_PLAYS); }
int UseStatsManager::GetNumberOfBoots() const { return GetStoredInt(Bucket::BOOT_COUNT); }
int UseStatsManager::GetNumberOfSessions() const { return GetStoredInt(Bucket::SESSION_COUNT); }
int UseStatsManager::GetInterstitialsWatched() const { return GetStoredInt(Bucket::INTERSTITIALS_WATCHED); }

int UseStatsManager::GetStoredInt(std::string_view key) const {
    return m_saveDataManager ? m_saveDataManager->GetInt(key, "", 0) : 0;
}

int64_t UseStatsManager::GetInstallTime() const {
    return m_saveDataManager ? m_saveDataManager->GetLong(Bucket::INSTALL_TIME, "", 0) : 0;
}

int64_t UseStatsManager::GetTimeSinceInstallTime() const { return Now() - GetInstallTime(); }

int64_t UseStatsManager::GetTimeSinceSessionStartTime() const { return Now() - m_sessionStartTime; }

int64_t UseStatsManager::GetAccumulativeSessionTime() const {
    int64_t stored = m_saveDataManager ? m_saveDataManager->GetLong(Bucket::ACCUMULATIVE_SESSION_TIME, "", 0) : 0;
    return stored + (Now() - m_sessionStartTime);
}

int64_t UseStatsManager::GetLastSessionFinishedTimeStamp() const {
    return m_saveDataManager ? m_saveDataManager->GetLong(Bucket::SESSION_FINISHED_TIME_STAMP, "", 0) : 0;
}

bool UseStatsManager::GetHasBeenUpdated() const {
    if (!m_saveDataManager) return false;
    // Compares with the first version stored, not the previous one, so going back to that first
    // version yields false again.
    return m_saveDataManager->GetString(Bucket::ORIGINAL_INSTALL_VERSION, "", "") != GetApplicationVersion();
}

// Works only from its arguments and reads neither the clock nor the store, so the caller decides
// what the session looked like.
std::optional<AnalyticsParams> UseStatsManager::BuildSessionEvent(int64_t start, int64_t now, bool adShowing,
                                                                 const Engine::Canvas* canvas,
                                                                 const PopUpTest& isPopUp) {
    // The limit itself is excluded: a session of exactly SESSION_EVENT_MIN_MS yields no event.
    if (now - start <= SESSION_EVENT_MIN_MS) return std::nullopt;
    AnalyticsParams params;
    params.emplace_back("start_time", start);
    params.emplace_back("end_time", now);
    params.emplace_back("session_length", now - start);
    params.emplace_back("ad_showing", adShowing);
    if (canvas) {
        std::optional<VisibleAnalyticItem> popUp, screen;
        FindBestVisible(*canvas, isPopUp, popUp, screen);
        // A name is left out altogether when no candidate of its kind was found, so consumers must
        // accept events without it.
        if (popUp) params.emplace_back("pop_up_name", popUp->itemName);
        if (screen) params.emplace_back("screen_name", screen->itemName);
    }
    return params;
}

void UseStatsManager::FindBestVisible(const Engine::Canvas& canvas, const PopUpTest& isPopUp,
                                      std::optional<VisibleAnalyticItem>& bestPopUp,
                                      std::optional<VisibleAnalyticItem>& bestScreen) {
    const auto& children = canvas.transform().children();
    // The reverse walk settles ties together with Offer. If children A, B and C have no canvas of
    // their own, they share an ancestor's layer and order; C is visited first and stays the best.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const Engine::GameObject& child = (*it)->gameObject();
        if (child.IsPendingDestroy() || !child.activeInHierarchy()) continue;
        const Engine::Canvas* on = child.GetComponentInParent<Engine::Canvas>();
        if (on == nullptr) continue;
        VisibleAnalyticItem candidate{on->sortingLayerValue(), on->sortingOrder(), child.name()};
        // With no test installed every candidate is a screen; calling an empty std::function would
        // throw.
        if (isPopUp && isPopUp(child))
            Offer(bestPopUp, std::move(candidate));
        else
            Offer(bestScreen, std::move(candidate));
    }
}

// Replaces the shared test for all managers from the next pause on; an empty one turns popup
// detection off.
void UseStatsManager::SetPopUpTest(PopUpTest test) { PopUpTestSlot() = std::move(test); }

}  // namespace ZDCore
