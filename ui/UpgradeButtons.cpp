/*
 * Sorts the buttons handed to SetButtons and lays them out in that order. SetButtons has to run
 * before Start, the one place that applies order and slots. Start works on raw pointers from
 * GetButtons, which skips expired weak references, then rebuilds m_buttons from the sorted result.
 */
#include "ui/UpgradeButtons.h"

#include <algorithm>
#include <utility>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game_settings/GameplaySettings.h"
#include "gameplay/UpgradeManager.h"
#include "ui/UpgradeButton.h"

void UpgradeButtons::SetButtons(std::vector<UpgradeButton*> buttons, std::vector<Engine::Vector2> slots) {
    m_buttons.assign(buttons.begin(), buttons.end());
    m_slots = std::move(slots);
}

std::vector<UpgradeButton*> UpgradeButtons::GetButtons() const {
    std::vector<UpgradeButton*> out;
    for (const auto& b : m_buttons)
        if (UpgradeButton* button = b.Get()) out.push_back(button);
    return out;
}

void UpgradeButtons::Start() {
    std::vector<std::pair<int, UpgradeButton*>> ordered;
    for (UpgradeButton* button : GetButtons()) {
        auto settings = UpgradeManager::Instance()->GetUpgradeSettingsForType(button->GetUpgradeType());
        // A button without settings sorts as order 0: orders 2, none, 1 give keys 2, 0, 1, so the
        // second button comes first.
        ordered.emplace_back(settings ? settings->order : 0, button);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_buttons.clear();
    for (size_t i = 0; i < ordered.size(); ++i) {
        UpgradeButton* button = ordered[i].second;
        m_buttons.emplace_back(button);
        button->transform().SetSiblingIndex(static_cast<int>(i));
        auto* rect = dynamic_cast<Engine::RectTransform*>(&button->transform());
        // Buttons beyond the last slot keep their position but still get a sibling index.
        if (rect != nullptr && i < m_slots.size()) rect->SetAnchoredPosition(m_slots[i]);
    }
}
