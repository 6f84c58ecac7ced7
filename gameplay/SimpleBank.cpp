#include "gameplay/SimpleBank.h"

#include "core/Zandor.h"
#include "gameplay/BucketGameplaySubmodule.h"

void SimpleBank::Init() {
    m_money = Zandor::GetLong(BucketGameplaySubmodule::SIMPLE_BANK_MONEY, 0);
    MoneyValueChanged.Raise(m_money);
}

void SimpleBank::AddMoney(int64_t amount) {
    m_money += amount;
    StoreAndRaise();
}

bool SimpleBank::Purchase(int64_t cost) {
    if (m_money - cost < 0) return false;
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
