#pragma once
// RatePopUp: the one-time rating prompt — five stars, a title, a body text, one action button that appears
// once the choice is made, a close ("not now") button and a full-screen input blocker.
//
// Opening: the title is "RattngWidget.Title" formatted with the game's name, the body "RattngWidget.PleaseRate",
// the action button hidden. A star tap (ignored once the choice is final) plays ButtonNegative, empties every
// star and fills stars 1..n one after another (0.1 s apart). A high rating (n ≥ the settings' threshold)
// shows "Rate" and the store text at once and makes the choice final; a low one shows the apology and, 1.5 s
// later unless another star is tapped, the feedback button (final then). "rate_us_pressed" carries the final
// rating. The action: without internet the information popup (the choice stays); low → a feedback mail,
// then close; high → the blocker goes up and the store page opens. The popup closes when the app pauses or
// resumes after that (the player left for the store) — or after STORE_RETURN_TIMEOUT real seconds when no
// pause comes (a desktop, a headless run, a link that did not open), so the blocker never stays up over the
// game. Links open only as http(s) addresses. Main thread.
#include <string>
#include <vector>

#include "core/ui/PopUpBase.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine
namespace ZDCore {
class UIAnimator;
}

namespace ZDRating::UI {

/// The rating popup. Ownership: owned by its object (a root popup); refers to its widgets weakly.
class RatePopUp : public ZDCore::PopUpBase {
public:
    static constexpr const char* TEXT_TITLE = "RattngWidget.Title";
    static constexpr const char* TEXT_GAMENAME = "Generic.GameName";
    static constexpr const char* TEXT_PLEASERATE = "RattngWidget.PleaseRate";
    static constexpr const char* RATING_HIGH = "RattngWidget.HighPrize";
    static constexpr const char* RATING_LOW = "RattngWidget.Low";
    static constexpr const char* TEXT_RATE = "RattngWidget.Rate";
    static constexpr const char* TEXT_FEEDBACK = "RattngWidget.Feedback";
    static constexpr const char* ANIM_EMPTY = "Empty";
    static constexpr const char* ANIM_FILLEDIN = "FilledIn";
    /// Seconds between successive stars filling.
    static constexpr float STAR_DELAY = 0.1f;
    /// Seconds before the feedback button appears after a low rating.
    static constexpr float SHOW_BUTTON_DELAY = 1.5f;
    /// Real seconds after opening the store page at which the popup closes itself when no pause came.
    static constexpr float STORE_RETURN_TIMEOUT = 3.f;
    /// This build is the Android edition: the store link is "appstoreAndroidURL".
    static constexpr bool ANDROID_EDITION = true;

    /// The template's widgets.
    struct Widgets {
        std::vector<ZDCore::UIAnimator*> stars;  ///< in order, usually five
        Engine::Text* title = nullptr;
        Engine::Text* content = nullptr;
        Engine::Text* buttonText = nullptr;
        Engine::GameObject* button = nullptr;
        Engine::GameObject* closeButton = nullptr;
        Engine::GameObject* lockInputLayer = nullptr;
    };
    /// Sets the widgets (template builders).
    void SetWidgets(const Widgets& widgets);

    /// The opening texts (see the file comment).
    void Start() override;
    /// Star `number` (1-based) was tapped.
    void OnStarPressed(int number);
    /// The action button.
    void OnConfirmPressed();
    /// The close button: ButtonNegative, close.
    void OnNotNowPressed();
    /// Opens the store page and marks that the player left.
    void OpenReviewPage();
    /// Composes the feedback mail (localised texts, the player's backend id) and opens it.
    void LeaveFeedback();
    /// The store page of this edition.
    static std::string AppStoreURL();
    /// The engine's percent-encoding of `url`, every "+" then written "%20" (Engine::Url::Escape already
    /// writes a space as "%20" and a literal "+" as "%2B").
    static std::string EscapeURL(const std::string& url);
    /// Closes after the player left for the store.
    void OnApplicationPause(bool paused) override;

    /// Stars chosen.
    int GetRating() const { return m_rating; }
    /// True once the choice is final.
    bool IsRated() const { return m_rated; }

private:
    Engine::Routine FillStar(int index, float delay);
    Engine::Routine ShowButtonLater();
    Engine::Routine CloseIfNoPause();
    void ShowButton(const char* captionKey);
    void Finalise();
    void LeaveThroughBlocker();

    std::vector<Engine::WeakRef<ZDCore::UIAnimator>> m_stars;
    Engine::WeakRef<Engine::Text> m_title;
    Engine::WeakRef<Engine::Text> m_content;
    Engine::WeakRef<Engine::Text> m_buttonText;
    Engine::WeakRef<Engine::GameObject> m_button;
    Engine::WeakRef<Engine::GameObject> m_closeButton;
    Engine::WeakRef<Engine::GameObject> m_lockInputLayer;
    int m_rating = 0;
    bool m_rated = false;
    bool m_leftFeedback = false;
    Engine::RoutineHandle m_showButtonRoutine;
    std::vector<Engine::RoutineHandle> m_starRoutines;
};

/// The kit's simpler rating popup: "not now" closes; "rate" opens "appstoreAndroidURL" when it is set, then
/// closes. No template of this game carries it.
class RattngPopUp : public ZDCore::PopUpBase {
public:
    /// Closes.
    void OnNotNowPressed() { Close(); }
    /// Opens the store link (when set and http(s)), then closes.
    void OnRatePressed();
};

}  // namespace ZDRating::UI
