#pragma once
// Screen: the component at the root of every screen template. Screens are kept on the ScreenManager's
// stack; the game derives its screens (start, game, ...) from this class.
//
// The screen id is the game's ScreenID, stored as its integer value (the kit does not know the game's
// table): `static_cast<ScreenID>(screen->GetScreenID())`.
#include "engine/Component.h"
#include "engine/Object.h"

namespace ZDCore {

class UIAnimator;

/// A full screen. Ownership: owned by its GameObject (a child of the root canvas); refers to its
/// animation player weakly.
class Screen : public Engine::Component {
public:
    /// A screen with the given id (the game's ScreenID value; 0 = none).
    explicit Screen(int screenID = 0) : m_screenID(screenID) {}

    /// The game's ScreenID value of this screen.
    int GetScreenID() const { return m_screenID; }
    /// Sets the screen id (templates set it).
    void SetScreenID(int screenID) { m_screenID = screenID; }
    /// The animation player on this object (taken on first use), or nullptr.
    UIAnimator* GetUIAnimator();
    /// Bound to the screen's back button: pops the top screen.
    virtual void OnBackPressed();
    /// Bound to the screen's backdrop: pops the top screen.
    virtual void OnBlackClicked();

private:
    int m_screenID;
    Engine::WeakRef<UIAnimator> m_uiAnimator;
};

}  // namespace ZDCore
