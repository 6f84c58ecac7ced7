/*
 * Keeps the balance in memory and in the settings store in step: every change after Init ends in
 * StoreAndRaise, so listeners hear of a value only once it has been stored.
 */
#include "gameplay/SimpleBank.h"

#include "core/Saturating.h"
#include "core/Zandor.h"
#include "gameplay/BucketGameplaySubmodule.h"

void SimpleBank::Init() {
    m_money = Zandor::GetLong(BucketGameplaySubmodule::SIMPLE_BANK_MONEY, 0);
    MoneyValueChanged.Raise(m_money);
}

void SimpleBank::AddMoney(int64_t amount) {
    m_money = ZDCore::Utils::SaturatingAdd(m_money, amount);
    StoreAndRaise();
}

bool SimpleBank::Purchase(int64_t cost) {
    // Written without m_money - cost, which overflows for a cost near the int64 limits.
    if (cost < 0 || cost > m_money) return false;
    // Cannot go below zero, as cost lies between 0 and m_money here: 30 from 100 leaves 70.
    m_money -= cost;
    StoreAndRaise();
    return true;
}

void SimpleBank::OverrideMoney(int64_t amount) {
    m_money = amount;
    StoreAndRaise();
}

void SimpleBank::StoreAndRaise() {
    Zandor::SetLong(BucketGameplaySubmodule::SIMPLE_BANK_MONEY, m_money);
    MoneyValueChanged.Raise(m_money);
}
