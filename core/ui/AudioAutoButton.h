#pragma once
// AudioAutoButton: gives every button a click sound without per-button wiring. Placed on the UI root;
// after the updates of each frame in which the primary pointer went down, when sound effects are on and
// the sound list has an AutoButton clip, and the UI's currently selected object is a selectable control
// not tagged "DontTriggerAutoButtonSound", AutoButton plays once (volume 1, channel 2, pitch 1).
#include "engine/Component.h"

namespace Engine {
class GameObject;
}

namespace ZDCore {

/// Automatic button sound. Ownership: owned by its GameObject; nothing else.
class AudioAutoButton : public Engine::Component {
public:
    /// Objects with this tag never trigger the automatic sound.
    static constexpr const char* DONT_TRIGGER_AUTO_SOUND_TAG = "DontTriggerAutoButtonSound";

    /// The per-frame check (see the file comment).
    void LateUpdate() override;
    /// True when a press that selected `selected` should sound: it exists, carries a selectable
    /// control and is not tagged DONT_TRIGGER_AUTO_SOUND_TAG. Pure.
    static bool SelectionWantsSound(const Engine::GameObject* selected);
};

}  // namespace ZDCore
