#pragma once
// Image: a sprite or plain colour quad, optionally partially filled (health bars, cool-down dials).
#include <string>

#include "engine/ui/Graphic.h"

namespace Engine {

/// Draws a sprite (by name) tinted by its colour. Ownership: owned by its GameObject.
class Image : public Graphic {
public:
    /// Name of the sprite drawn (empty: a plain quad of the colour).
    const std::string& sprite() const { return m_sprite; }
    /// Sets the sprite name.
    void SetSprite(std::string sprite) { m_sprite = std::move(sprite); }
    /// Sprite shown instead of sprite() while set (selectables' sprite swap); empty when none.
    const std::string& overrideSprite() const { return m_overrideSprite; }
    /// Sets the override sprite (empty clears it).
    void SetOverrideSprite(std::string sprite) { m_overrideSprite = std::move(sprite); }
    /// Draw mode (default Simple).
    ImageType type() const { return m_type; }
    /// Sets the draw mode; fillAmount only shows with Filled.
    void SetType(ImageType type) { m_type = type; }
    /// Fill direction (default Horizontal).
    FillMethod fillMethod() const { return m_fillMethod; }
    /// Sets the fill direction.
    void SetFillMethod(FillMethod method) { m_fillMethod = method; }
    /// Edge or corner the fill starts from (0 = left / bottom / first corner).
    int fillOrigin() const { return m_fillOrigin; }
    /// Sets the fill origin.
    void SetFillOrigin(int origin) { m_fillOrigin = origin; }
    /// Radial fill direction (default clockwise).
    bool fillClockwise() const { return m_fillClockwise; }
    /// Sets the radial fill direction.
    void SetFillClockwise(bool clockwise) { m_fillClockwise = clockwise; }
    /// Visible fraction in [0, 1] (default 1).
    float fillAmount() const { return m_fillAmount; }
    /// Sets the visible fraction (clamped to [0, 1]); animation fill tracks write this.
    void SetFillAmount(float amount);

    /// Sprite, mode and fill into the draw item.
    void FillDrawItem(DrawItem& item) const override;

private:
    std::string m_sprite;
    std::string m_overrideSprite;
    float m_fillAmount = 1.f;
    int m_fillOrigin = 0;
    ImageType m_type = ImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    bool m_fillClockwise = true;
};

}  // namespace Engine
