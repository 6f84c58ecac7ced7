#pragma once
// Light: the scene's directional light (the sun). It shines along its transform's forward (+Z) axis;
// rotate the object to aim it. One light is used: the most recently enabled one. With none enabled,
// surfaces get the ambient light only (RenderSettings).
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Color.h"

namespace Engine {

/// A directional light. Plain component; works headless (the null renderer ignores it). Main thread.
/// Ownership: owned by its GameObject.
class Light : public Component {
public:
    /// A white light of intensity 1.
    Light() = default;
    /// A light of the given colour and intensity.
    Light(Color color, float intensity) : m_color(color), m_intensity(intensity) {}

    /// Colour of the light.
    Color color() const { return m_color; }
    /// Sets the colour.
    void SetColor(Color color) { m_color = color; }
    /// Brightness multiplier (1 = the colour as given; 0 = off).
    float intensity() const { return m_intensity; }
    /// Sets the brightness multiplier (negative values count as 0).
    void SetIntensity(float intensity) { m_intensity = intensity < 0.f ? 0.f : intensity; }
    /// World direction the light travels in (the transform's forward).
    Vector3 direction() const;

    /// The light the renderer uses: the most recently enabled light on an active object, or nullptr.
    static Light* main();

    /// Leaves the enabled lights if still listed.
    ~Light() override;

    /// Joins the enabled lights. Subclasses that override it call Light::OnEnable().
    void OnEnable() override;
    /// Leaves the enabled lights. Subclasses that override it call Light::OnDisable().
    void OnDisable() override;

private:
    Color m_color = Color::White();
    float m_intensity = 1.f;
};

}  // namespace Engine
