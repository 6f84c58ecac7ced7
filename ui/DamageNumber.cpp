/*
 * Places a text object at the screen point of a hit and animates it with a frame countdown. OnHit
 * sets the start point, the text and m_framesLeft; Update works out height and alpha from that
 * countdown and switches the object off at zero. The subscription lasts from Awake to OnDestroy,
 * so a hit can wake the hidden object.
 */
#include "ui/DamageNumber.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/Droppable.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/MoneyHelper.h"
#include "gameplay/Smashable.h"
#include "gameplay/staging/ImpactFeel.h"

std::string DamageNumber::Format(int64_t damage) {
    // The first character, the currency sign, gives way to the minus: 1234 becomes "$1,234", then
    // "-1,234".
    const std::string money = MoneyHelper::Format(damage < 0 ? -damage : damage);  // "$1,234"
    return "-" + money.substr(1);
}

void DamageNumber::Awake() {
    GameplayEvents::SmashableHit.Subscribe(this, [this](bool, Smashable* smashable) { OnHit(smashable); });
}

void DamageNumber::Start() {
    // A hit that arrived before Start has already set the countdown, and its number must stay
    // visible.
    if (m_framesLeft == 0) gameObject().SetActive(false);
}

void DamageNumber::OnDestroy() { GameplayEvents::SmashableHit.Unsubscribe(this); }

void DamageNumber::OnHit(Smashable* smashable) {
    auto* rect = dynamic_cast<Engine::RectTransform*>(&transform());
    if (rect == nullptr) return;
    // Where the figure struck: its body (the droppable's root hangs back at the crane), else the object.
    Engine::Vector3 impact;
    if (const Droppable* droppable = Engine::FindObjectOfType<Droppable>()) {
        impact = droppable->body() ? droppable->body()->position() : droppable->transform().position();
    } else if (smashable != nullptr) {
        impact = smashable->transform().position();
    }
    const Engine::Camera* camera = Engine::Camera::main();
    const Engine::Canvas* canvas = gameObject().GetComponentInParent<Engine::Canvas>();
    if (camera == nullptr) return;
    const Engine::Vector3 screen = camera->WorldToScreenPoint(impact);
    // Screen pixels become canvas units: at scale 2, pixel 540 is unit 270. Without a usable
    // canvas scale, pixels count as units.
    const float scale = canvas && canvas->scaleFactor() > 0.f ? canvas->scaleFactor() : 1.f;
    m_start = {screen.x / scale, screen.y / scale};
    for (Engine::Text* text : {m_text.Get(), m_shadow.Get()})
        if (text != nullptr) text->SetText(Format(ImpactFeel::HitDamage()));
    m_framesLeft = LIFE_FRAMES;
    gameObject().SetActive(true);
    rect->SetAnchoredPosition(m_start);
}

void DamageNumber::Update() {
    if (m_framesLeft <= 0) return;
    // Runs from 0 upwards: with 15 of 60 frames left t is 0.75, so the text sits 90 units up at
    // alpha 0.5.
    const float t = 1.f - static_cast<float>(m_framesLeft) / static_cast<float>(LIFE_FRAMES);
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(&transform())) rect->SetAnchoredPosition({m_start.x, m_start.y + RISE * t});
    for (Engine::Text* text : {m_text.Get(), m_shadow.Get()}) {
        if (text == nullptr) continue;
        Engine::Color color = text->color();
        color.a = std::clamp(2.f * (1.f - t), 0.f, 1.f);  // full for the first half, then fades out
        text->SetColor(color);
    }
    if (--m_framesLeft == 0) gameObject().SetActive(false);
}
