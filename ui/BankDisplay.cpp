#include "ui/BankDisplay.h"

#include "engine/ui/Text.h"
#include "gameplay/MoneyHelper.h"
#include "gameplay/SimpleBank.h"

void BankDisplay::Awake() {
    SimpleBank::MoneyValueChanged.Subscribe(this, [this](int64_t money) { Show(money); });
}

void BankDisplay::OnDestroy() { SimpleBank::MoneyValueChanged.Unsubscribe(this); }

void BankDisplay::Start() { Show(SimpleBank::Instance()->Money()); }

void BankDisplay::Show(int64_t money) {
    if (auto* text = m_bankBalance.Get()) text->SetText(MoneyHelper::Format(money));
}
