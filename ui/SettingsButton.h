#pragma once
// SettingsButton: the start screen's gear; a press opens the settings popup (no closed callback).
#include "engine/Component.h"

/// The settings button. Ownership: owned by its object.
class SettingsButton : public Engine::Component {
public:
    /// Shows "Prefabs/Popups/PopUpSettings".
    void OnPress();
};
