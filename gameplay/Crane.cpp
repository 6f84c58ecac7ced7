/*
 * Builds a tower of sections and keeps the platform on top. Start stacks the sections for the
 * current height benefit; each later HEIGHT upgrade puts one more where the platform stands, then
 * lifts the platform. SetParts has to come before Start, which reads the heights and the template.
 */
#include "gameplay/Crane.h"

#include <algorithm>

#include "core/Saturating.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "gameplay/UpgradeManager.h"

void Crane::SetParts(Engine::GameObject* base, Engine::GameObject* platform, std::string sectionTemplate,
                     float startHeight, float sectionHeight) {
    m_base = base;
    m_platform = platform;
    m_craneSectionTemplate = std::move(sectionTemplate);
    m_startHeight = startHeight;
    m_sectionHeight = sectionHeight;
}

void Crane::Awake() {
    UpgradeManager::Upgraded.Subscribe(this, [this](UpgradeType type, int, bool) { OnUpgraded(type); });
}

void Crane::OnDestroy() { UpgradeManager::Upgraded.Unsubscribe(this); }

void Crane::Start() {
    // The clamp bounds the loop: a benefit of 400 builds 250 sections and a negative one builds
    // none.
    const int sections =
        std::clamp(ZDCore::Utils::SaturatingCast<int>(UpgradeManager::Instance()->GetHeightBenifit()), 0, MAX_SECTIONS);
    for (int i = 0; i < sections; ++i) AddSection(0.f, m_startHeight + static_cast<float>(i) * m_sectionHeight);
    if (Engine::GameObject* platform = m_platform.Get()) {
        Engine::Vector3 p = platform->transform().localPosition();
        p.y = m_startHeight + static_cast<float>(sections) * m_sectionHeight;
        platform->transform().SetLocalPosition(p);
    }
}

void Crane::OnUpgraded(UpgradeType type) {
    if (type != UpgradeType::HEIGHT) return;
    Engine::GameObject* platform = m_platform.Get();
    if (platform == nullptr || m_sectionCount >= MAX_SECTIONS) return;
    Engine::Vector3 p = platform->transform().localPosition();
    // The platform's old y is the new section's place. With start height 2, section height 1.5 and
    // three sections, the section goes at 6.5 and the platform rises to 8.
    AddSection(p.x, p.y);
    p.y += m_sectionHeight;
    platform->transform().SetLocalPosition(p);
}

void Crane::AddSection(float x, float y) {
    const Engine::Vector3 base = m_base.Get() ? m_base->transform().localPosition() : Engine::Vector3::Zero();
    Engine::GameObject* section = Engine::Instantiate(Engine::Resources::Load(m_craneSectionTemplate), &transform());
    if (section != nullptr) section->transform().SetLocalPosition(base + Engine::Vector3{x, y, 0.f});
    // Grows even when no section object was made, as the platform moves up either way.
    m_height += m_sectionHeight;
    ++m_sectionCount;
}
