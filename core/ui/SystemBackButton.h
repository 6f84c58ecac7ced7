#pragma once
// SystemBackButton: turns the device's back button (Android back, Escape on desktop) into
// CoreEvents::SystemBackPressed, which popups listen to. Start-up puts one on its own object.
#include "engine/Component.h"

namespace ZDCore {

/// Back-button relay. Ownership: owned by its GameObject; nothing else.
class SystemBackButton : public Engine::Component {
public:
    /// Raises SystemBackPressed in each frame in which the back button was pressed.
    void Update() override;
};

}  // namespace ZDCore
