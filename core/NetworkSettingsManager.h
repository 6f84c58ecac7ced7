#pragma once
// NetworkSettingsManager: notices a missing connection and, when the settings ask for it, keeps the player
// from starting a game offline behind the force-connection popup.
//
// Airplane mode: the device's network-settings plugin reports it, or the engine reports the internet as
// not reachable at all.
//
// Play gate (CheckCanPlay) answers true (play on) unless ALL of these hold:
//   1. airplane mode;
//   2. the core UI supplies a force-connection popup;
//   3. the settings record has force-connection settings with `enabled` true;
//   4. plays >= showAfterXGames, boots >= showAfterXBoots and sessions >= showAfterXSessions.
// It then sends the analytics event "no_internet_connection", shows the popup (whose close lets the caller
// try again) and answers false. Main thread only.
#include <functional>
#include <optional>

namespace ZDCore {

class UseStatsManager;

/// The force-connection settings the gate reads from the settings record.
struct ForceConnectionThresholds {
    bool enabled = false;        ///< the gate is switched on
    int showAfterXGames = 0;     ///< minimum total plays
    int showAfterXBoots = 0;     ///< minimum boots
    int showAfterXSessions = 0;  ///< minimum sessions
};

/// Network state and the play gate. Ownership: owned by Bootstrap; refers to the core UI hook it was given.
class NetworkSettingsManager {
public:
    /// What the gate needs from the core UI: whether a force-connection popup exists, and showing it.
    class IForceConnectionPopUp {
    public:
        virtual ~IForceConnectionPopUp() = default;
        /// True when a force-connection popup template is configured.
        virtual bool HasForceConnectionPopUp() const = 0;
        /// Shows the force-connection popup; `closedCallback` (may be empty) runs when it closes.
        virtual void ShowForceConnectionPopUp(std::function<void()> closedCallback) = 0;
    };
    /// Supplies the current force-connection settings; nullopt when there is no settings record (or it
    /// has none). The game-settings service installs it.
    using ThresholdsSource = std::function<std::optional<ForceConnectionThresholds>()>;

    /// Keeps the core UI hook (may be null: the gate then never blocks).
    void Initialise(IForceConnectionPopUp* del);
    /// True in airplane mode (see the file comment).
    bool IsInAirplaneMode() const;
    /// The play gate (see the file comment); `closeCallback` becomes the popup's close callback.
    bool CheckCanPlay(std::function<void()> closeCallback);

    /// Installs the settings source (empty: no settings, the gate never blocks).
    void SetThresholdsSource(ThresholdsSource source) { m_thresholdsSource = std::move(source); }

    /// The gate's decision from its inputs: true = play may go on. Pure.
    static bool CanPlay(bool airplaneMode, bool hasPopUp, const std::optional<ForceConnectionThresholds>& settings,
                        int plays, int boots, int sessions);

private:
    IForceConnectionPopUp* m_delegate = nullptr;
    ThresholdsSource m_thresholdsSource;
};

}  // namespace ZDCore
