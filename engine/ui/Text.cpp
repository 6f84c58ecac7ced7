/*
 * Gives labels their default colour and copies their text settings into a draw item.
 */
#include "engine/ui/Text.h"

namespace Engine {

Text::Text() { SetColor(Color{0.196f, 0.196f, 0.196f, 1.f}); }

void Text::FillDrawItem(DrawItem& item) const {
    item.kind = DrawItem::Kind::Text;
    // The reused item may still name the sprite of an image.
    item.sprite.clear();
    item.imageType = ImageType::Simple;
    item.fillAmount = 1.f;
    item.text = m_text;
    item.font = m_font;
    item.fontSize = m_fontSize;
    item.alignment = m_alignment;
}

}  // namespace Engine
