#pragma once
// PopUpBase: the base component of every popup template. A popup stands on its own above the screens
// (a root object with its own canvas), counts itself among the popups alive, and closes itself.
//
//   auto* popup = ZDCore::PopUpBase::ShowPopup<MyRewardPopUp>("Prefabs/PopUps/Reward", [] { Resume(); });
//
// Show: the template (by resource path, or given) is created as a root object; its component of type T
// is initialised: the closed callback is stored, the process-wide count goes up by one, the animation
// player on the same object is taken, UIEvents::PopUpShown is raised with the new count, and the popup
// listens to CoreEvents::SystemBackPressed.
// Close: the sound list's ButtonNegative plays; with a usable animation player that lists "Outro",
// "Outro" plays and, when it finishes, the closed callback runs and the popup is destroyed; otherwise
// (no player, no "Outro", player switched off) the callback runs and the popup is destroyed at once.
// A popup closes once: further Close calls while it closes do nothing.
// Back button: when exactly one popup is alive and it allows the hard back button, it does what its close
// button does (OnBackButtonPress; the base closes). A popup whose closing must run its own continuation
// (a reward popup's collect) overrides OnBackButtonPress, so Back never closes it half-way.
// Destroyed: its pending web-image requests are cancelled, the count goes down by one, UIEvents::PopUpClosed is raised
// with it, the back-button subscription ends. Only popups initialised by ShowPopup take part in the count. Main thread
// only.
#include <functional>
#include <string>
#include <type_traits>

#include "core/BaseBehaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace Engine {
struct Template;
}

namespace ZDCore {

class UIAnimator;

/// Base of popup components; loads web images like every BaseBehaviour. Ownership: owned by its
/// GameObject (the popup's root); owns its closed callback; refers to its animation player weakly.
class PopUpBase : public BaseBehaviour {
public:
    /// The animation state a popup plays when it closes.
    static constexpr const char* OUTRO = "Outro";

    /// Creates the popup registered at `resourcePath` and initialises its T (see the file comment).
    /// Answers the popup, or nullptr (logged) when no template or no T exists.
    template <class T>
    static T* ShowPopup(const std::string& resourcePath, std::function<void()> closedCallback = {}) {
        return ShowPopup<T>(LoadTemplate(resourcePath), std::move(closedCallback));
    }
    /// Creates a copy of `popupTemplate` and initialises its T. Null template or no T: nullptr (logged).
    template <class T>
    static T* ShowPopup(const Engine::Template* popupTemplate, std::function<void()> closedCallback = {}) {
        static_assert(std::is_base_of_v<PopUpBase, T>, "ShowPopup<T>: T must derive from ZDCore::PopUpBase");
        Engine::GameObject* object = CreatePopUpObject(popupTemplate);
        if (object == nullptr) return nullptr;
        T* popup = object->GetComponent<T>();
        if (popup == nullptr) {
            DiscardPopUpObject(object, popupTemplate);
            return nullptr;
        }
        popup->Initialise(std::move(closedCallback));
        return popup;
    }

    /// Closes the popup (see the file comment).
    void Close();
    /// Bound to close buttons: closes.
    void OnClosedPopUpPressed() { Close(); }
    /// True while at least one popup is alive.
    static bool IsTherePopupActive() { return s_popupsActive > 0; }
    /// Number of popups alive (shown and not yet destroyed), across the process.
    static int NumPopupsActive() { return s_popupsActive; }
    /// Whether the system back button may close this popup (the base answers true).
    virtual bool AllowHardBackButtonPress() const { return true; }
    /// What the system back button does when it reaches this popup: what its close button does (the base
    /// closes). Main thread.
    virtual void OnBackButtonPress() { Close(); }

    /// True once Close was called.
    bool IsClosing() const { return m_closing; }
    /// True once ShowPopup initialised this popup.
    bool IsInitialised() const { return m_initialised; }
    /// The animation player taken at show time, or nullptr.
    UIAnimator* GetUIAnimator() const;

    /// Cancels its image requests, leaves the count (when it was counted) and the back-button event. A
    /// subclass that overrides it must call PopUpBase::OnDestroy.
    void OnDestroy() override;

protected:
    PopUpBase() = default;
    /// Called at the end of the initialisation by ShowPopup (the popup is alive and counted).
    virtual void OnShown() {}

private:
    static const Engine::Template* LoadTemplate(const std::string& resourcePath);
    static Engine::GameObject* CreatePopUpObject(const Engine::Template* popupTemplate);
    static void DiscardPopUpObject(Engine::GameObject* object, const Engine::Template* popupTemplate);
    void Initialise(std::function<void()> closedCallback);
    void OnSystemBackPressed();
    void FinishClose();

    std::function<void()> m_closedcallback;
    Engine::WeakRef<UIAnimator> m_uiAnimator;
    bool m_initialised = false;
    bool m_closing = false;

    static inline int s_popupsActive = 0;
};

}  // namespace ZDCore
