/*
 * Carries a popup from creation to destruction. Initialise counts it, looks up its animation
 * player and subscribes to the back button. Close either waits for the outro or goes straight to
 * FinishClose, which runs the stored callback and requests destruction. OnDestroy then undoes the
 * count and the subscription. The count is shared across the process, so each Initialise needs
 * exactly one matching decrement.
 */
#include "core/ui/PopUpBase.h"

#include <exception>

#include "core/CoreEvents.h"
#include "core/Debugger.h"
#include "core/UIEvents.h"
#include "core/ui/UIAnimator.h"
#include "core/ui/UISounds.h"
#include "engine/Resources.h"
#include "engine/World.h"

namespace ZDCore {

const Engine::Template* PopUpBase::LoadTemplate(const std::string& resourcePath) {
    const Engine::Template* popupTemplate = Engine::Resources::Load(resourcePath);
    if (popupTemplate == nullptr)
        Debugger::Error("ShowPopup: no popup template registered at \"" + resourcePath + "\"", Subsystem::UI);
    return popupTemplate;
}

Engine::GameObject* PopUpBase::CreatePopUpObject(const Engine::Template* popupTemplate) {
    if (popupTemplate == nullptr) return nullptr;
    return Engine::Instantiate(popupTemplate);
}

void PopUpBase::DiscardPopUpObject(Engine::GameObject* object, const Engine::Template* popupTemplate) {
    Debugger::Error("ShowPopup: the template \"" + popupTemplate->path +
                        "\" has no popup component of the requested type; add it to the template's root",
                    Subsystem::UI);
    // The object was not initialised here, so its destruction leaves the popup count alone.
    Engine::Destroy(object);
}

void PopUpBase::Initialise(std::function<void()> closedCallback) {
    m_closedcallback = std::move(closedCallback);
    m_initialised = true;
    ++s_popupsActive;
    m_uiAnimator = GetComponent<UIAnimator>();
    // The count already includes this popup: listeners get 1 for the first popup, 2 for a second.
    UIEvents::PopUpShown.Raise(s_popupsActive);
    CoreEvents::SystemBackPressed.Subscribe(this, [this] { OnSystemBackPressed(); });
    OnShown();
}

UIAnimator* PopUpBase::GetUIAnimator() const { return m_uiAnimator.Get(); }

void PopUpBase::OnSystemBackPressed() {
    if (IsPendingDestroy()) return;
    // With two popups alive both handlers read 2, so neither reacts.
    if (s_popupsActive == 1 && AllowHardBackButtonPress()) OnBackButtonPress();
}

void PopUpBase::Close() {
    if (m_closing || IsPendingDestroy()) return;
    m_closing = true;
    UISounds::PlaySFX(UISound::ButtonNegative);
    UIAnimator* animator = m_uiAnimator.Get();
    if (animator != nullptr && animator->isActiveAndEnabled() && animator->HasAnimationStateWithName(OUTRO)) {
        // The player may outlive the popup, so the callback holds a weak reference and checks it
        // before closing.
        Engine::WeakRef<PopUpBase> self(this);
        const bool playing = animator->PlayAnimation(OUTRO, [self] {
            if (PopUpBase* popup = self.Get(); popup != nullptr && !popup->IsPendingDestroy()) popup->FinishClose();
        });
        // A player that cannot play (its engine animator missing or off) would never call back.
        if (playing) return;
    }
    FinishClose();
}

void PopUpBase::FinishClose() {
    // Moved out and cleared first, so the callback can run once at most.
    std::function<void()> callback = std::move(m_closedcallback);
    m_closedcallback = nullptr;
    if (callback) {
        try {
            callback();
        } catch (const std::exception& ex) {
            Debugger::Error(std::string("popup '") + gameObject().name() + "': the closed callback threw: " + ex.what(),
                            Subsystem::UI);
        } catch (...) {
            Debugger::Error(std::string("popup '") + gameObject().name() + "': the closed callback threw",
                            Subsystem::UI);
        }
    }
    // Destroyed after the callback, so the popup still counts while the callback runs.
    Engine::Destroy(&gameObject());
}

void PopUpBase::OnDestroy() {
    BaseBehaviour::OnDestroy();
    CoreEvents::SystemBackPressed.Unsubscribe(this);
    // Keeps the count balanced for a popup that was never initialised.
    if (!m_initialised) return;
    m_initialised = false;
    --s_popupsActive;
    UIEvents::PopUpClosed.Raise(s_popupsActive);
}

}  // namespace ZDCore
