#pragma once
// SimpleBank: the player's money. The balance is read from "simple_bank_money" when the bank is initialised
// and written back through the facade on every change (not flushed: the game's next Save writes it).
// Every change raises MoneyValueChanged with the new balance. Main thread.
#include <cstdint>
#include <functional>

#include "core/Event.h"
#include "core/MonoSingleton.h"

/// The money balance (single-instance scene component). Ownership: owned by its object.
class SimpleBank : public ZDCore::MonoSingleton<SimpleBank> {
public:
    /// Handler of MoneyValueChanged.
    using LongDelegate = std::function<void(int64_t)>;
    /// Raised with the new balance after every change (and once at initialisation).
    static inline ZDCore::Event<int64_t> MoneyValueChanged;

    /// The balance.
    int64_t Money() const { return m_money; }
    /// Adds `amount` (may be negative), stores, raises MoneyValueChanged.
    void AddMoney(int64_t amount);  // saturates at the int64 limits
    /// Pays `cost` when the balance covers it (stores, raises, true); otherwise changes nothing (false). A
    /// negative cost is refused (it would be a gift).
    bool Purchase(int64_t cost);
    /// True when Purchase(cost) would succeed.
    bool CanAfford(int64_t cost) const { return cost >= 0 && m_money >= cost; }
    /// Sets the balance to `amount`, stores, raises.
    void OverrideMoney(int64_t amount);

    /// Reads the stored balance and raises MoneyValueChanged.
    void Init() override;

private:
    void StoreAndRaise();

    int64_t m_money = 0;
};
