/*
 * Links a screen to its animation player and routes its buttons to the screen stack.
 */
#include "core/ui/Screen.h"

#include "core/ui/ScreenManager.h"
#include "core/ui/UIAnimator.h"

namespace ZDCore {

UIAnimator* Screen::GetUIAnimator() {
    if (!m_uiAnimator.Get()) m_uiAnimator = GetComponent<UIAnimator>();
    return m_uiAnimator.Get();
}

// Removes whichever screen is on top, even if that is not this one.
void Screen::OnBackPressed() { ScreenManager::Instance()->PopScreen(); }

void Screen::OnBlackClicked() { ScreenManager::Instance()->PopScreen(); }

}  // namespace ZDCore
