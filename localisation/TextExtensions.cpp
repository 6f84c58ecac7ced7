/*
 * Changes a text's opacity by copying its colour, replacing the alpha with one capped at 1, and
 * writing the colour back.
 */
#include "localisation/TextExtensions.h"

#include <algorithm>

#include "engine/ui/Text.h"

namespace ZDLocalisation {

void TextExtensions::SetTextAlpha(Engine::Text& text, float alpha) {
    Engine::Color color = text.color();
    color.a = std::min(alpha, 1.f);
    text.SetColor(color);
}

}  // namespace ZDLocalisation
