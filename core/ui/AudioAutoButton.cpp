/*
 * Plays a click sound by polling once per frame rather than listening to each control. LateUpdate
 * tests input and sound settings first and inspects the selection last.
 */
#include "core/ui/AudioAutoButton.h"

#include "core/ui/UISounds.h"
#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace ZDCore {

bool AudioAutoButton::SelectionWantsSound(const Engine::GameObject* selected) {
    // An object already waiting to be destroyed counts as no selection.
    if (selected == nullptr || selected->IsPendingDestroy()) return false;
    if (selected->CompareTag(DONT_TRIGGER_AUTO_SOUND_TAG)) return false;
    return selected->GetComponent<Engine::Selectable>() != nullptr;
}

void AudioAutoButton::LateUpdate() {
    if (!Engine::Input::GetPointerDown()) return;
    if (!UISounds::SFXEnabled() || !UISounds::Has(UISound::AutoButton)) return;
    if (!SelectionWantsSound(Engine::EventSystem::currentSelectedGameObject())) return;
    UISounds::PlayOneShot(UISound::AutoButton, 1.f);
}

}  // namespace ZDCore
