#pragma once
// Small helpers on text elements. Static only; main thread.
namespace Engine {
class Text;
}

namespace ZDLocalisation {

/// Text element helpers.
class TextExtensions {
public:
    /// Sets the alpha of the text's colour to min(alpha, 1), keeping red, green and blue.
    static void SetTextAlpha(Engine::Text& text, float alpha);
};

}  // namespace ZDLocalisation
