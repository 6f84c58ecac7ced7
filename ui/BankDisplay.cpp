#include "ui/BankDisplay.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Text.h"
#include "gameplay/MoneyHelper.h"
#include "gameplay/SimpleBank.h"

namespace {

/// The scene's bank once it is alive, else nullptr. Never SimpleBank::Instance() on its own: a display built
/// before start-up has switched the managers on would create or initialise the bank before the save is read.
SimpleBank* LiveBank() { return SimpleBank::HasInstance() ? SimpleBank::Instance() : nullptr; }

}  // namespace

void BankDisplay::Awake() {
    SimpleBank::MoneyValueChanged.Subscribe(this, [this](int64_t money) { OnMoneyChanged(money); });
    // At once, not at Start: the frame in between would show the template's placeholder.
    if (SimpleBank* bank = LiveBank()) Show(bank->Money());
}

void BankDisplay::SetText(Engine::Text* text) {
    m_bankBalance = text;
    if (SimpleBank* bank = LiveBank()) Show(bank->Money());
}

void BankDisplay::SetRollUp(int delayFrames, int rollFrames) {
    m_rollDelay = std::max(delayFrames, 0);
    m_rollFrames = std::max(rollFrames, 0);
}

void BankDisplay::OnDestroy() { SimpleBank::MoneyValueChanged.Unsubscribe(this); }

void BankDisplay::Start() {
    m_rollFrame = -1;
    if (SimpleBank* bank = LiveBank()) Show(bank->Money());
}

void BankDisplay::OnMoneyChanged(int64_t money) {
    const bool rise = m_balance && money > *m_balance;
    m_balance = money;
    if (m_rollFrames > 0 && m_shown && rise && money > *m_shown) {
        m_rollFrom = *m_shown;
        m_rollTo = money;
        m_rollFrame = 0;
        return;
    }
    m_rollFrame = -1;
    Show(money);
}

void BankDisplay::Update() {
    if (m_rollFrame < 0) return;
    ++m_rollFrame;
    if (m_rollFrame <= m_rollDelay) return;
    const int into = m_rollFrame - m_rollDelay;
    if (into >= m_rollFrames) {
        m_rollFrame = -1;
        Show(m_rollTo);
        return;
    }
    // In doubles: the span of two 64-bit balances may not fit in 64 bits.
    const double span = static_cast<double>(m_rollTo) - static_cast<double>(m_rollFrom);
    const double value = static_cast<double>(m_rollFrom) + std::floor(span * into / m_rollFrames);
    // Compared before converting: a double at the top of the range does not convert back.
    const int64_t shown = value >= static_cast<double>(m_rollTo)     ? m_rollTo
                          : value <= static_cast<double>(m_rollFrom) ? m_rollFrom
                                                                     : static_cast<int64_t>(value);
    Show(std::clamp(shown, m_rollFrom, m_rollTo));
}

void BankDisplay::Show(int64_t money) {
    m_shown = money;
    if (m_rollFrame < 0) m_balance = money;
    if (auto* text = m_bankBalance.Get()) text->SetText(MoneyHelper::Format(money));
}
