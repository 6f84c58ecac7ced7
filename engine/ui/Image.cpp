/*
 * Clamps the fill and copies an image's look into a draw item, where a set override sprite wins
 * over the image's own.
 */
#include "engine/ui/Image.h"

namespace Engine {

void Image::SetFillAmount(float amount) { m_fillAmount = Mathf::Clamp01(amount); }

void Image::FillDrawItem(DrawItem& item) const {
    item.kind = DrawItem::Kind::Image;
    item.sprite = m_overrideSprite.empty() ? m_sprite : m_overrideSprite;
    item.imageType = m_type;
    item.fillMethod = m_fillMethod;
    item.fillOrigin = m_fillOrigin;
    item.fillClockwise = m_fillClockwise;
    item.fillAmount = m_type == ImageType::Filled ? m_fillAmount : 1.f;
    // The layout pass reuses draw items, so text left by an earlier label has to go.
    item.text.clear();
    item.font.clear();
    item.fontSize = 0;
}

}  // namespace Engine
