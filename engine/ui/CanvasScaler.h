#pragma once
// CanvasScaler: decides how many screen pixels one canvas unit covers, so one layout fits every screen.
#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

/// How the scale factor is chosen.
enum class ScaleMode {
    ConstantPixelSize,  ///< The fixed scaleFactor set on the scaler.
    ScaleWithScreenSize ///< Fit the reference resolution to the screen (see ScaleFactorFor).
};

/// Scale policy of the canvas on the same object. Ownership: owned by its GameObject.
class CanvasScaler : public Component {
public:
    /// The scaling policy (default ScaleWithScreenSize).
    ScaleMode uiScaleMode() const { return m_mode; }
    /// Sets the policy.
    void SetUiScaleMode(ScaleMode mode) { m_mode = mode; }
    /// Resolution the layout was designed for, in canvas units (default 720 × 1280).
    Vector2 referenceResolution() const { return m_reference; }
    /// Sets the reference resolution (components below 1 count as 1).
    void SetReferenceResolution(Vector2 resolution);
    /// 0 = fit the width, 1 = fit the height, between = blend (default 0).
    float matchWidthOrHeight() const { return m_match; }
    /// Sets the width/height blend (clamped to [0, 1]).
    void SetMatchWidthOrHeight(float match) { m_match = Mathf::Clamp01(match); }
    /// Factor used in ConstantPixelSize mode (default 1).
    float constantScaleFactor() const { return m_constant; }
    /// Sets the constant factor (values ≤ 0 count as 1).
    void SetConstantScaleFactor(float factor) { m_constant = factor > 0.f ? factor : 1.f; }

    /// True: the whole reference resolution always fits the screen (the smaller of the two ratios, so a
    /// portrait layout in a landscape window keeps every part and gains room at the sides); overrides the
    /// width/height blend. Default false.
    bool expand() const { return m_expand; }
    /// Sets the expand rule.
    void SetExpand(bool expand) { m_expand = expand; }

    /// Screen pixels per canvas unit for the current screen (ScreenInfo).
    float scaleFactor() const;
    /// The ScaleWithScreenSize rule: 2 ^ lerp(log2(screen.x / ref.x), log2(screen.y / ref.y), match),
    /// a blend that treats doubling the width and doubling the height alike.
    static float ScaleFactorFor(Vector2 screen, Vector2 reference, float match);

private:
    Vector2 m_reference{720.f, 1280.f};
    float m_match = 0.f;
    bool m_expand = false;
    float m_constant = 1.f;
    ScaleMode m_mode = ScaleMode::ScaleWithScreenSize;
};

}  // namespace Engine
