#pragma once
// Graphic: base of everything the UI draws (Image, Text), and of hit testing: a graphic with
// raycastTarget is what a click lands on.
#include "engine/Component.h"
#include "engine/ui/Color.h"
#include "engine/ui/DrawList.h"

namespace Engine {

class RectTransform;

/// Drawable UI element. Only enabled graphics on active objects under an enabled canvas are drawn and
/// hit. Alpha does not matter for hit testing: a fully transparent raycast target still takes clicks
/// (that is how full-screen blockers work). Ownership: owned by its GameObject.
class Graphic : public Component {
public:
    /// Base colour (default white).
    Color color() const { return m_color; }
    /// Sets the base colour; animation colour tracks write this.
    void SetColor(Color color) { m_color = color; }
    /// Whether clicks land on this graphic (default true).
    bool raycastTarget() const { return m_raycastTarget; }
    /// Sets raycastTarget.
    void SetRaycastTarget(bool value) { m_raycastTarget = value; }
    /// Tint applied on top of the colour by a selectable that targets this graphic (default white).
    Color stateTint() const { return m_stateTint; }
    /// Sets the state tint (called by Selectable when its look changes).
    void SetStateTint(Color tint) { m_stateTint = tint; }
    /// The object's RectTransform, or nullptr when it has a plain Transform.
    RectTransform* rectTransform() const;

    /// Fills the kind-specific fields of a draw item (sprite, fill, text). Called by the UI layout slot.
    virtual void FillDrawItem(DrawItem& item) const = 0;

protected:
    Graphic() = default;

private:
    Color m_color = Color::White();
    Color m_stateTint = Color::White();
    bool m_raycastTarget = true;
};

}  // namespace Engine
