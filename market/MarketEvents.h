#pragma once
// The market's static events (no arguments). Subscribers run synchronously, in subscription order, on the
// main thread (see core/Event.h).
//   InventoryItemsFetched  the inventory catalogue was replaced (network or stored answer)
//   InventoryFetched       a network answer brought the player's inventory
//   BankFetched            a network answer brought the player's bank
//   CurrencyUpdated        a currency balance changed locally, or a currency was received
#include "core/Event.h"

namespace ZDMarket {

/// The event hub (static only).
struct MarketEvents {
    static inline ZDCore::Event<> InventoryItemsFetched;
    static inline ZDCore::Event<> InventoryFetched;
    static inline ZDCore::Event<> BankFetched;
    static inline ZDCore::Event<> CurrencyUpdated;
};

}  // namespace ZDMarket
