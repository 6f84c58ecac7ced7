#pragma once
// PopUpForceConnection: stands in front of the game while the device is offline and the settings ask
// the player to connect (the play gate of NetworkSettingsManager shows it). Once a second, counted down
// with the frame time, it asks the Core access whether the device is still in airplane mode and closes
// itself as soon as it is not; its closed callback then lets the caller try again. The system back
// button does not close it.
#include "core/ui/PopUpBase.h"

namespace ZDCore {

/// The force-connection popup. Ownership: owned by its GameObject.
class PopUpForceConnection : public PopUpBase {
public:
    /// Seconds between two airplane-mode checks.
    static constexpr float CHECK_TIME = 1.0f;

    /// False: only a connection (or its own button) closes this popup.
    bool AllowHardBackButtonPress() const override { return false; }
    /// Counts down and checks the connection every CHECK_TIME seconds.
    void Update() override;
    /// Seconds until the next check.
    float GetTimer() const { return m_timer; }

private:
    float m_timer = CHECK_TIME;
};

}  // namespace ZDCore
