/*
 * Converts between two ways to state a rect, corner offsets and anchored position with size delta,
 * and stores only the latter. Actual rectangles are computed on demand through UILayout from the
 * ancestors.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/UILayout.h"

namespace Engine {

RectTransform::RectTransform() = default;

void RectTransform::SetAnchoredPosition(Vector2 position) {
    const Vector3 local = localPosition();
    SetLocalPosition({position.x, position.y, local.z});
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(m_sizeDelta, m_pivot); }

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(m_sizeDelta, Vector2::One() - m_pivot);
}

void RectTransform::SetOffsetMin(Vector2 offset) {
    // With pivot 0.5, size delta 100 and position 0 the corners are at -50 and 50. Setting -30
    // gives change 20, size delta 80 and position 10, so the corners are -30 and 50: the far one
    // stayed.
    const Vector2 change = offset - offsetMin();
    m_sizeDelta -= change;
    SetAnchoredPosition(anchoredPosition() + Vector2::Scale(change, Vector2::One() - m_pivot));
}

void RectTransform::SetOffsetMax(Vector2 offset) {
    const Vector2 change = offset - offsetMax();
    m_sizeDelta += change;
    // The pivot's share of the growth moves the position, which holds the lower-left corner still.
    SetAnchoredPosition(anchoredPosition() + Vector2::Scale(change, m_pivot));
}

void RectTransform::StretchToParent() {
    m_anchorMin = Vector2::Zero();
    m_anchorMax = Vector2::One();
    m_sizeDelta = Vector2::Zero();
    SetAnchoredPosition(Vector2::Zero());
}

Rect RectTransform::rect() const {
    UIFrame frame;
    if (UILayout::FrameOf(*this, frame)) return frame.rect;
    return Rect(-Vector2::Scale(m_pivot, m_sizeDelta), m_sizeDelta);
}

bool RectTransform::GetScreenRect(Rect& out) const {
    UIFrame frame;
    if (!UILayout::FrameOf(*this, frame)) return false;
    out = frame.ScreenRect();
    return true;
}

}  // namespace Engine
