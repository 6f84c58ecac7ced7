#include "ui/Celebration.h"

#include <cmath>
#include <cstdint>

#include "core/Zandor.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

/// A number in [0, 1) from a piece's number and a salt (a small integer hash).
float Unit(int index, uint32_t salt) {
    uint32_t h = static_cast<uint32_t>(index) * 2654435761u ^ (salt * 40503u + 0x9e3779b9u);
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

}  // namespace

void Celebration::SetWidgets(std::vector<Engine::Image*> pieces, Engine::Text* next) {
    m_pieces.clear();
    m_origins.clear();
    for (Engine::Image* piece : pieces) {
        m_pieces.emplace_back(piece);
        m_origins.push_back(piece && piece->rectTransform() ? piece->rectTransform()->anchoredPosition() : Engine::Vector2());
        if (piece) piece->gameObject().SetActive(false);
    }
    m_next = next;
    if (next) next->gameObject().SetActive(false);
}

Engine::Vector2 Celebration::PiecePosition(int index, int frame) {
    // Up and out in a fan of about ±70° around straight up, 10 to 22 units a frame.
    const float angle = (Unit(index, 1) - 0.5f) * 2.4f;
    const float speed = 10.f + 12.f * Unit(index, 2);
    const float t = static_cast<float>(frame);
    const float drag = 1.f - 0.35f * Unit(index, 3);  // lighter pieces drift less far sideways
    return {std::sin(angle) * speed * t * drag, std::cos(angle) * speed * t - 0.5f * GRAVITY * t * t};
}

void Celebration::Play(const std::string& nextName) {
    if (Engine::Text* next = m_next.Get()) {
        next->SetText(Zandor::GetLocalisedText("ObjectDestroyed.Next", {nextName}));
        next->gameObject().SetActive(true);
    }
    for (auto& piece : m_pieces)
        if (Engine::Image* image = piece.Get()) image->gameObject().SetActive(true);
    m_frame = 0;
    m_framesLeft = LIFE_FRAMES;
    Update();
}

void Celebration::Update() {
    if (m_framesLeft <= 0) return;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        Engine::Image* image = m_pieces[i].Get();
        Engine::RectTransform* rect = image ? image->rectTransform() : nullptr;
        if (rect == nullptr) continue;
        rect->SetAnchoredPosition(m_origins[i] + PiecePosition(static_cast<int>(i), m_frame));
        // Flutter: the piece turns edge-on and back, seen as its width shrinking and growing.
        const float flutter = std::abs(std::cos(0.25f * static_cast<float>(m_frame) + 6.f * Unit(static_cast<int>(i), 4)));
        rect->SetSizeDelta({4.f + 12.f * flutter, 22.f});
        if (m_framesLeft == 1) image->gameObject().SetActive(false);
    }
    ++m_frame;
    --m_framesLeft;
}
