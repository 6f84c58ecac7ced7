#pragma once
// RectTransform: the Transform of UI objects, with the anchor/pivot layout data.
//
// Layout (the UI layout slot and the on-demand queries use the same rules):
//  - A rect is placed inside its parent's rect. The anchors are fractions of the parent rect:
//    anchor points A0 = parentMin + anchorMin × parentSize and A1 = parentMin + anchorMax × parentSize.
//  - size = (A1 − A0) + sizeDelta. With equal anchors sizeDelta is the plain size; with stretched
//    anchors it is how much bigger than the anchored area the rect is (negative insets it).
//  - The pivot is a fraction of the rect's own size. Its position is A0 + (A1 − A0) × pivot +
//    anchoredPosition, and the rect extends from there by −pivot × size to (1 − pivot) × size.
//  - anchoredPosition IS localPosition's (x, y): animating or setting the local position moves the rect.
//    localPosition.z is ignored by the layout.
//  - localScale's (x, y) scales the rect and its whole subtree about the pivot. Rotation is not part of
//    the layout (rects stay axis-aligned for hit testing).
//  - Units are canvas units: screen pixels divided by the canvas's scale factor (CanvasScaler.h).
// A plain Transform inside a canvas lays out as a rect that fills its parent (stretch anchors, pivot in
// the centre, its local position and scale applied), so templates whose root is a plain object still
// place their UI children sensibly.
#include "engine/Transform.h"
#include "engine/ui/Rect.h"

namespace Engine {

/// Transform with layout data; create UI objects with GameObject::CreateWith<RectTransform>(name, parent).
/// Ownership: as Transform (owned by its GameObject).
class RectTransform : public Transform {
public:
    /// Centred anchors and pivot, 100 × 100 canvas units, at the anchor point.
    RectTransform();

    /// Lower-left anchor as a fraction of the parent rect.
    Vector2 anchorMin() const { return m_anchorMin; }
    /// Sets the lower-left anchor.
    void SetAnchorMin(Vector2 anchor) { m_anchorMin = anchor; }
    /// Upper-right anchor as a fraction of the parent rect.
    Vector2 anchorMax() const { return m_anchorMax; }
    /// Sets the upper-right anchor.
    void SetAnchorMax(Vector2 anchor) { m_anchorMax = anchor; }
    /// Sets both anchors.
    void SetAnchors(Vector2 min, Vector2 max) {
        m_anchorMin = min;
        m_anchorMax = max;
    }
    /// Pivot as a fraction of the rect's own size ((0.5, 0.5) is the centre).
    Vector2 pivot() const { return m_pivot; }
    /// Sets the pivot (the rect's position is not compensated: the rect moves around the new pivot).
    void SetPivot(Vector2 pivot) { m_pivot = pivot; }
    /// Position of the pivot relative to the anchors' reference point (= localPosition x, y).
    Vector2 anchoredPosition() const { return {localPosition().x, localPosition().y}; }
    /// Sets the anchored position (keeps localPosition.z).
    void SetAnchoredPosition(Vector2 position);
    /// Size relative to the anchored area (see the file comment).
    Vector2 sizeDelta() const { return m_sizeDelta; }
    /// Sets the size relative to the anchored area.
    void SetSizeDelta(Vector2 sizeDelta) { m_sizeDelta = sizeDelta; }
    /// Lower-left corner's offset from the lower-left anchor.
    Vector2 offsetMin() const;
    /// Moves the lower-left corner to `offset` from its anchor, keeping the upper-right corner.
    void SetOffsetMin(Vector2 offset);
    /// Upper-right corner's offset from the upper-right anchor.
    Vector2 offsetMax() const;
    /// Moves the upper-right corner to `offset` from its anchor, keeping the lower-left corner.
    void SetOffsetMax(Vector2 offset);
    /// Fills the parent exactly: anchors (0, 0)–(1, 1), zero size delta and anchored position.
    void StretchToParent();

    /// The rect in its own coordinates (pivot at the origin), canvas units, from the current layout of
    /// its ancestors. A rect not under a canvas answers its sizeDelta around the pivot.
    Rect rect() const;
    /// The rect on screen in pixels (bottom-left origin), computed now from the ancestors. False (and
    /// `out` untouched) when the object is not under a canvas.
    bool GetScreenRect(Rect& out) const;

private:
    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_sizeDelta{100.f, 100.f};
};

}  // namespace Engine
