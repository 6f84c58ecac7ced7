#pragma once
// CoinFlight: money coming in, made visible. Whenever the balance rises (a reward popup pays out), COINS
// coins fly from the object on screen to the bank, one every STAGGER_FRAMES frames, each for FLY_FRAMES
// frames on a curve, and the flight's bank — a bank display drawn above the popups exactly where the start
// screen shows its own — counts the balance up as they land, ending on the true balance (BankDisplay's
// roll-up). It stays HOLD_FRAMES frames after the last coin, then fades over FADE_FRAMES and uncovers the
// screen's own bank, which shows the same balance. A fall (a purchase) flies nothing.
// The flight only shows money the bank already holds and stored at the change. Frame-counted, on fixed
// curves (no random numbers). Main thread; one in the main scene's interface.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {
class CanvasGroup;
class Image;
class RectTransform;
}  // namespace Engine
class BankDisplay;

/// The coin flight. Ownership: owned by its overlay object; refers to its coins, bank and group weakly.
class CoinFlight : public Engine::Component {
public:
    static constexpr int COINS = 10;          ///< Coins in a flight.
    static constexpr int STAGGER_FRAMES = 2;  ///< Frames between two coins leaving.
    static constexpr int FLY_FRAMES = 30;     ///< Frames a coin flies.
    static constexpr int HOLD_FRAMES = 14;    ///< Frames the flight's bank stays after the last coin.
    static constexpr int FADE_FRAMES = 10;    ///< Frames it takes to fade.
    /// Frames from the rise until the last coin lands (the flight's bank then shows the balance).
    static constexpr int LAST_LANDING = (COINS - 1) * STAGGER_FRAMES + FLY_FRAMES;
    /// Frames from the rise until the flight is over and hidden.
    static constexpr int FLIGHT_FRAMES = LAST_LANDING + HOLD_FRAMES + FADE_FRAMES;

    /// The coins (hidden until a flight), the flight's bank display and the group that shows and hides it.
    void SetWidgets(std::vector<Engine::Image*> coins, BankDisplay* bank, Engine::CanvasGroup* bankGroup);
    /// Where coin `coin` is `frame` frames after the rise, on its way from `from` to `to` (overlay units);
    /// nullopt before it leaves and after it landed.
    static std::optional<Engine::Vector2> CoinPosition(int coin, int frame, Engine::Vector2 from, Engine::Vector2 to);
    /// Frames into the current flight; -1 when none.
    int GetFrame() const { return m_frame; }
    /// Where the current (or last) flight started and ends, overlay units from its lower-left corner.
    Engine::Vector2 GetSource() const { return m_from; }
    Engine::Vector2 GetTarget() const { return m_to; }

    /// Follows the bank.
    void Awake() override;
    /// Hidden until money comes in.
    void Start() override;
    /// Moves the coins and fades the bank.
    void Update() override;
    /// Ends the subscription.
    void OnDestroy() override;

private:
    void OnMoneyChanged(int64_t money);
    void Launch();
    Engine::Vector2 ToOverlay(Engine::Vector2 screen) const;
    void Place(int frame);

    std::vector<Engine::WeakRef<Engine::Image>> m_coins;
    Engine::WeakRef<BankDisplay> m_bank;
    Engine::WeakRef<Engine::CanvasGroup> m_bankGroup;
    std::optional<int64_t> m_last;
    Engine::Vector2 m_from;
    Engine::Vector2 m_to;
    int m_frame = -1;
};
