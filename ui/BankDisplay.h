#pragma once
// BankDisplay: shows the bank balance as money text ("$1,234") wherever it is placed; follows every
// MoneyValueChanged. Main thread.
//
// By default the text is the balance at once: when the display comes alive, before its first frame, and on
// every change. A display given a roll-up (the coin flight's bank, SetRollUp) counts a rise instead: it keeps
// the figure it shows for `delayFrames` frames (the first coins' flight), then climbs to the new balance over
// `rollFrames` frames and ends on exactly that balance. A fall is shown at once, and a rise during a roll
// climbs on from the figure shown. The display only reads the bank: the balance is stored by the bank at the
// change, whatever the display shows meanwhile. Frame-counted, like the other hit effects.
#include <cstdint>
#include <optional>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class Text;
}

/// The balance label. Ownership: owned by its object; refers to its text weakly.
class BankDisplay : public Engine::Component {
public:
    /// The text that shows the balance.
    void SetText(Engine::Text* text);
    /// Counts rises up (see the file comment); 0 roll frames (the default) shows every change at once.
    void SetRollUp(int delayFrames, int rollFrames);
    /// The figure shown now (the balance unless a roll is under way); nullopt before the first showing.
    std::optional<int64_t> GetShownMoney() const { return m_shown; }
    /// True while a rise is being counted up.
    bool IsRolling() const { return m_rollFrame >= 0; }

    /// Follows the bank.
    void Awake() override;
    /// Shows the balance.
    void Start() override;
    /// Counts a roll on.
    void Update() override;
    /// Ends the subscription.
    void OnDestroy() override;

private:
    void OnMoneyChanged(int64_t money);
    void Show(int64_t money);

    Engine::WeakRef<Engine::Text> m_bankBalance;
    std::optional<int64_t> m_shown;
    std::optional<int64_t> m_balance;  // the bank's last reported balance
    int m_rollDelay = 0;
    int m_rollFrames = 0;
    int m_rollFrame = -1;  // frames into the roll; -1 when none
    int64_t m_rollFrom = 0;
    int64_t m_rollTo = 0;
};
