#include "ui/CoinFlight.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenInfo.h"
#include "gameplay/SimpleBank.h"
#include "gameplay/Smashable.h"
#include "gameplay/SmashableContainer.h"
#include "ui/BankDisplay.h"

void CoinFlight::SetWidgets(std::vector<Engine::Image*> coins, BankDisplay* bank, Engine::CanvasGroup* bankGroup) {
    m_coins.clear();
    for (Engine::Image* coin : coins) {
        m_coins.emplace_back(coin);
        if (coin) coin->gameObject().SetActive(false);
    }
    m_bank = bank;
    m_bankGroup = bankGroup;
    if (bankGroup) bankGroup->SetAlpha(0.f);
}

std::optional<Engine::Vector2> CoinFlight::CoinPosition(int coin, int frame, Engine::Vector2 from, Engine::Vector2 to) {
    const int flown = frame - coin * STAGGER_FRAMES;
    if (coin < 0 || flown < 0 || flown >= FLY_FRAMES) return std::nullopt;
    const float t = static_cast<float>(flown + 1) / static_cast<float>(FLY_FRAMES);
    // Each coin bursts out to its own side first (a fan of fixed angles), then swings in to the bank.
    const float angle = (static_cast<float>(coin % 6) / 5.f - 0.5f) * 2.6f + (coin % 2 ? 0.25f : -0.25f);
    const float reach = 150.f + 25.f * static_cast<float>(coin % 3);
    const Engine::Vector2 bend{from.x + std::sin(angle) * reach, from.y + std::cos(angle) * reach};
    const float s = 1.f - t;
    const float ease = 1.f - s * s;  // quick off the object, slowing into the bank
    const float u = 1.f - ease;
    return Engine::Vector2{u * u * from.x + 2.f * u * ease * bend.x + ease * ease * to.x,
                           u * u * from.y + 2.f * u * ease * bend.y + ease * ease * to.y};
}

void CoinFlight::Awake() {
    // Only a live bank: asking for one before start-up switched the managers on would make it read its
    // balance before the save is loaded. Its first report sets the count otherwise.
    if (SimpleBank::HasInstance()) m_last = SimpleBank::Instance()->Money();
    SimpleBank::MoneyValueChanged.Subscribe(this, [this](int64_t money) { OnMoneyChanged(money); });
}

void CoinFlight::Start() {
    if (m_frame < 0) Place(-1);
}

void CoinFlight::OnDestroy() { SimpleBank::MoneyValueChanged.Unsubscribe(this); }

void CoinFlight::OnMoneyChanged(int64_t money) {
    // The bank's first report (its balance read at start-up) is where counting starts, not money coming in.
    const bool rise = m_last && money > *m_last;
    m_last = money;
    if (rise) Launch();
}

Engine::Vector2 CoinFlight::ToOverlay(Engine::Vector2 screen) const {
    const auto* rect = dynamic_cast<const Engine::RectTransform*>(&transform());
    const Engine::Canvas* canvas = gameObject().GetComponentInParent<Engine::Canvas>();
    const float scale = canvas && canvas->scaleFactor() > 0.f ? canvas->scaleFactor() : 1.f;
    Engine::Rect area{0.f, 0.f, Engine::ScreenInfo::size().x, Engine::ScreenInfo::size().y};
    if (rect) rect->GetScreenRect(area);
    return {(screen.x - area.xMin()) / scale, (screen.y - area.yMin()) / scale};
}

void CoinFlight::Launch() {
    const Engine::Vector2 screen = Engine::ScreenInfo::size();
    // From the object's middle as the main camera shows it (kept on screen), else the middle of the screen.
    Engine::Vector2 source{screen.x * 0.5f, screen.y * 0.5f};
    const auto* container = Engine::FindObjectOfType<SmashableContainer>();
    const Engine::Camera* camera = Engine::Camera::main();
    if (container != nullptr && camera != nullptr) {
        const Engine::Vector3 at = camera->WorldToScreenPoint(container->transform().position() + Engine::Vector3(0.f, 1.f, 0.f));
        if (at.z > 0.f) source = {std::clamp(at.x, 0.f, screen.x), std::clamp(at.y, 0.f, screen.y)};
    }
    Engine::Vector2 target{screen.x * 0.5f, screen.y};
    if (BankDisplay* bank = m_bank.Get()) {
        Engine::Rect r;
        if (const auto* rect = dynamic_cast<const Engine::RectTransform*>(&bank->transform()); rect && rect->GetScreenRect(r))
            target = r.center();
    }
    m_from = ToOverlay(source);
    m_to = ToOverlay(target);
    m_frame = 0;
    if (auto* group = m_bankGroup.Get()) group->SetAlpha(1.f);
    Place(m_frame);
}

void CoinFlight::Update() {
    if (m_frame < 0) return;
    if (++m_frame >= FLIGHT_FRAMES) m_frame = -1;
    Place(m_frame);
}

void CoinFlight::Place(int frame) {
    for (size_t i = 0; i < m_coins.size(); ++i) {
        Engine::Image* coin = m_coins[i].Get();
        if (coin == nullptr) continue;
        const std::optional<Engine::Vector2> at = frame < 0 ? std::nullopt : CoinPosition(static_cast<int>(i), frame, m_from, m_to);
        coin->gameObject().SetActive(at.has_value());
        if (at) coin->rectTransform()->SetAnchoredPosition(*at);
    }
    if (auto* group = m_bankGroup.Get()) {
        const int fading = frame - (LAST_LANDING + HOLD_FRAMES);
        group->SetAlpha(frame < 0 ? 0.f : fading <= 0 ? 1.f : 1.f - static_cast<float>(fading) / static_cast<float>(FADE_FRAMES));
    }
}
