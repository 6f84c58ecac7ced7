/*
 * Drives the rating prompt from the first star tap to its closing. Each tap cancels the routines
 * started by the tap before, so the choice can change until Finalise sets m_rated: at once for a
 * high rating, after ShowButtonLater's wait for a low one. The action button then branches on
 * m_rating, to the feedback mail or to the store page. On the store path, OnApplicationPause and
 * the CloseIfNoPause routine both end in LeaveThroughBlocker. Widgets are held weakly and looked
 * up at each use, so a missing one is skipped.
 */
#include "rating/RatePopUp.h"

#include "core/Umbrella.h"
#include "core/Zandor.h"
#include "core/ui/UIAnimator.h"
#include "core/ui/UISounds.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/web/Url.h"
#include "game_settings/GameSettings.h"

namespace ZDRating::UI {
namespace {

void Negative() { ZDCore::UISounds::PlaySFX(ZDCore::UISound::ButtonNegative); }

void SetText(const Engine::WeakRef<Engine::Text>& text, const std::string& value) {
    if (Engine::Text* t = text.Get()) t->SetText(value);
}

// The threshold is 4 when the game settings or their ratings section are absent.
int ReviewThreshold() {
    const auto settings = Zandor::GetGameSettings();
    return settings && settings->ratingsSettings ? settings->ratingsSettings->ratingReviewThreshold : 4;
}

/// Opens a store or web page; anything but an http(s) address is refused (the link is remote data and
/// the system opener would also run files and programs).
void OpenWebPage(const std::string& url) {
    if (Engine::Url::IsWebUrl(url)) Engine::Application::OpenURL(url);
}

}  // namespace

void RatePopUp::SetWidgets(const Widgets& w) {
    m_stars.assign(w.stars.begin(), w.stars.end());
    m_title = w.title;
    m_content = w.content;
    m_buttonText = w.buttonText;
    m_button = w.button;
    m_closeButton = w.closeButton;
    m_lockInputLayer = w.lockInputLayer;
}

void RatePopUp::Start() {
    SetText(m_title, Zandor::GetLocalisedText(TEXT_TITLE, {Zandor::GetLocalisedText(TEXT_GAMENAME)}));
    SetText(m_content, Zandor::GetLocalisedText(TEXT_PLEASERATE));
    if (Engine::GameObject* button = m_button.Get()) button->SetActive(false);
    if (Engine::GameObject* blocker = m_lockInputLayer.Get()) blocker->SetActive(false);
}

Engine::Routine RatePopUp::FillStar(int index, float delay) {
    co_await Engine::WaitForSecondsRealtime(delay);
    // The star is looked up after the wait, so one destroyed during the delay is skipped. The
    // index is not checked and must lie within m_stars.
    if (ZDCore::UIAnimator* star = m_stars[static_cast<size_t>(index)].Get()) star->PlayAnimation(ANIM_FILLEDIN);
}

void RatePopUp::OnStarPressed(int number) {
    if (m_rated) return;
    Negative();
    m_rating = number;
    // Fills still waiting from an earlier tap must stop first. After a tap on 5 and a quick tap on
    // 2, they would otherwise fill stars above the new rating.
    for (Engine::RoutineHandle h : m_starRoutines) StopRoutine(h);
    m_starRoutines.clear();
    for (size_t i = 0; i < m_stars.size(); ++i) {
        ZDCore::UIAnimator* star = m_stars[i].Get();
        if (star == nullptr) continue;
        star->PlayAnimation(ANIM_EMPTY);
        // With a rating of 3, indices 0, 1 and 2 fill after 0, 0.1 and 0.2 s, while 3 and 4 stay
        // empty.
        if (static_cast<int>(i) >= m_rating) continue;
        if (i == 0) {
            star->PlayAnimation(ANIM_FILLEDIN);
        } else {
            m_starRoutines.push_back(StartRoutine(FillStar(static_cast<int>(i), static_cast<float>(i) * STAR_DELAY)));
        }
    }
    // Drops the countdown of an earlier low rating, so a new low tap waits the full delay again
    // and a high one is not followed by the feedback caption.
    StopRoutine(m_showButtonRoutine);
    m_showButtonRoutine = {};
    if (m_rating >= ReviewThreshold()) {
        SetText(m_content, Zandor::GetLocalisedText(RATING_HIGH));
        ShowButton(TEXT_RATE);
        Finalise();
    } else {
        SetText(m_content, Zandor::GetLocalisedText(RATING_LOW));
        m_showButtonRoutine = StartRoutine(ShowButtonLater());
    }
}

Engine::Routine RatePopUp::ShowButtonLater() {
    co_await Engine::WaitForSecondsRealtime(SHOW_BUTTON_DELAY);
    ShowButton(TEXT_FEEDBACK);
    Finalise();
}

void RatePopUp::ShowButton(const char* captionKey) {
    SetText(m_buttonText, Zandor::GetLocalisedText(captionKey));
    if (Engine::GameObject* button = m_button.Get()) button->SetActive(true);
}

// Runs once per popup: m_rated makes OnStarPressed return early, so no later tap can start another
// path to here. The choice becomes final even when there is no analytics service.
void RatePopUp::Finalise() {
    m_rated = true;
    if (auto* analytics = ZDCore::Umbrella::Instance().Analytics())
        analytics->SendEvent("rate_us_pressed", "rating", std::to_string(m_rating));
}

void RatePopUp::OnConfirmPressed() {
    Negative();
    if (!Engine::Application::InternetReachable()) {
        Zandor::ShowPopUpInfo({});
        // Returns without closing, so the player can press the button again once there is a
        // connection.
        return;
    }
    if (m_rating < ReviewThreshold()) {
        LeaveFeedback();
        Close();
        return;
    }
    // Raised before the store opens and lowered only in LeaveThroughBlocker, to keep input away
    // from the popup while it waits to close.
    if (Engine::GameObject* blocker = m_lockInputLayer.Get()) blocker->SetActive(true);
    OpenReviewPage();
}

void RatePopUp::OpenReviewPage() {
    OpenWebPage(AppStoreURL());
    // From here on a pause event closes the popup; until this is set, OnApplicationPause ignores
    // pauses.
    m_leftFeedback = true;
    StartRoutine(CloseIfNoPause());
}

Engine::Routine RatePopUp::CloseIfNoPause() {
    co_await Engine::WaitForSecondsRealtime(STORE_RETURN_TIMEOUT);
    LeaveThroughBlocker();
}

void RatePopUp::LeaveThroughBlocker() {
    if (Engine::GameObject* blocker = m_lockInputLayer.Get()) blocker->SetActive(false);
    Close();
}

// The argument is ignored, so going to the background and coming back both count. The IsClosing
// test keeps the second of the two events from closing the popup again.
void RatePopUp::OnApplicationPause(bool) {
    if (m_leftFeedback && !IsClosing()) LeaveThroughBlocker();
}

void RatePopUp::OnNotNowPressed() {
    Negative();
    Close();
}

std::string RatePopUp::AppStoreURL() {
    const auto settings = Zandor::GetGameSettings();
    // Without settings or links the address is empty; OpenReviewPage still starts its timeout, so
    // the popup closes all the same.
    if (!settings || !settings->links) return "";
    return ANDROID_EDITION ? settings->links->appstoreAndroidURL : settings->links->appstoreIOSURL;
}

std::string RatePopUp::EscapeURL(const std::string& url) {
    std::string escaped = Engine::Url::Escape(url);
    // The search resumes at the replaced position, which is enough because "%20" contains no plus
    // sign; "a+b+c" becomes "a%20b%20c".
    for (size_t at = escaped.find('+'); at != std::string::npos; at = escaped.find('+', at)) escaped.replace(at, 1, "%20");
    return escaped;
}

void RatePopUp::LeaveFeedback() {
    Negative();
    const std::string gameName = Zandor::GetLocalisedText(TEXT_GAMENAME);
    const std::string recipient = Zandor::GetLocalisedText("Feedback.EmailRecipient", {gameName});
    const std::string subject = EscapeURL(Zandor::GetLocalisedText("Feedback.EmailSubject", {gameName}));
    auto* server = ZDCore::Umbrella::Instance().Server();
    // Without a backend client the mail is still composed, with an empty player id.
    const std::string body = EscapeURL(Zandor::GetLocalisedText("Feedback.EmailBody", {server ? server->GetPlayerID() : ""}));
    Engine::Application::OpenURL("mailto:" + recipient + "?subject=" + subject + "&body=" + body);
}

// Closes whether or not a link was there to open.
void RattngPopUp::OnRatePressed() {
    const auto settings = Zandor::GetGameSettings();
    if (settings && settings->links && !settings->links->appstoreAndroidURL.empty())
        OpenWebPage(settings->links->appstoreAndroidURL);
    Close();
}

}  // namespace ZDRating::UI
