#pragma once
// UpgradeButtons: puts the start screen's three upgrade buttons in the order the settings record gives
// (each upgrade record's `order`, ascending; equal orders keep the buttons' own order). Once before its
// first frame the buttons get sibling positions 0, 1, 2 in that order and move to the layout slot of
// that position, so the draw order and the left-to-right order agree. Main thread.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

class UpgradeButton;

/// The upgrade buttons' container. Ownership: owned by its object; refers to the buttons weakly.
class UpgradeButtons : public Engine::Component {
public:
    /// The buttons (children of this object) and the anchored positions of the layout's slots, one per
    /// button, first slot first.
    void SetButtons(std::vector<UpgradeButton*> buttons, std::vector<Engine::Vector2> slots);
    /// The buttons in their current order (first slot first).
    std::vector<UpgradeButton*> GetButtons() const;
    /// Orders the buttons (see the file comment).
    void Start() override;

private:
    std::vector<Engine::WeakRef<UpgradeButton>> m_buttons;
    std::vector<Engine::Vector2> m_slots;
};
