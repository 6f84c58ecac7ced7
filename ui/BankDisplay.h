#pragma once
// BankDisplay: shows the bank balance as money text ("$1,234") wherever it is placed; follows every
// MoneyValueChanged. Main thread.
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
    /// Follows the bank.
    void Awake() override;
    /// Shows the balance.
    void Start() override;
    /// Ends the subscription.
    void OnDestroy() override;

private:
    void Show(int64_t money);
    Engine::WeakRef<Engine::Text> m_bankBalance;
};
