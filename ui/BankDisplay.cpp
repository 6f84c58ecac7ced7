#include "ui/BankDisplay.h"

#include "engine/ui/Text.h"
#include "gameplay/MoneyHelper.h"
#include "gameplay/SimpleBank.h"

void BankDisplay::Awake() {
    SimpleBank::MoneyValueChanged.Subscribe(this, [this](int64_t money) { Show(money); });
    // At once, not at Start: the frame in between would show the template's placeholder.
    if (SimpleBank* bank = SimpleBank::Instance()) Show(bank->Money());
}

void BankDisplay::SetText(Engine::Text* text) {
    m_bankBalance = text;
    if (SimpleBank* bank = SimpleBank::Instance()) Show(bank->Money());
}

void BankDisplay::OnDestroy() { SimpleBank::MoneyValueChanged.Unsubscribe(this); }

void BankDisplay::Start() {
    if (SimpleBank* bank = SimpleBank::Instance()) Show(bank->Money());
}

void BankDisplay::Show(int64_t money) {
    if (auto* text = m_bankBalance.Get()) text->SetText(MoneyHelper::Format(money));
}
