#pragma once
// Text: a UTF-8 label drawn inside its rect.
#include <string>

#include "engine/ui/Graphic.h"

namespace Engine {

/// A text label. Like every graphic it is a raycast target by default, so a label over a button takes
/// the click and hands it to the button above it in the hierarchy. Ownership: owned by its GameObject.
class Text : public Graphic {
public:
    /// Dark grey text, size 14, upper-left aligned.
    Text();
    /// The string shown (UTF-8).
    const std::string& text() const { return m_text; }
    /// Sets the string.
    void SetText(std::string text) { m_text = std::move(text); }
    /// Font size in canvas units (default 14).
    int fontSize() const { return m_fontSize; }
    /// Sets the font size (values below 1 count as 1).
    void SetFontSize(int size) { m_fontSize = size < 1 ? 1 : size; }
    /// Placement inside the rect (default UpperLeft).
    TextAnchor alignment() const { return m_alignment; }
    /// Sets the placement.
    void SetAlignment(TextAnchor alignment) { m_alignment = alignment; }
    /// Font name (empty = the renderer's default font).
    const std::string& font() const { return m_font; }
    /// Sets the font name.
    void SetFont(std::string font) { m_font = std::move(font); }

    /// Text, font, size and alignment into the draw item.
    void FillDrawItem(DrawItem& item) const override;

private:
    std::string m_text;
    std::string m_font;
    int m_fontSize = 14;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
};

}  // namespace Engine
