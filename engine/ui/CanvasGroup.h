#pragma once
// CanvasGroup: fades and switches interaction for a whole UI subtree.
#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

/// Group settings that multiply down the hierarchy: alpha multiplies into every graphic below;
/// interactable = false makes every selectable below non-interactable; blocksRaycasts = false makes
/// every graphic below transparent to clicks. ignoreParentGroups stops the groups above from applying.
/// A disabled CanvasGroup component has no effect. Ownership: owned by its GameObject.
class CanvasGroup : public Component {
public:
    /// Opacity multiplier in [0, 1] (default 1).
    float alpha() const { return m_alpha; }
    /// Sets the opacity (clamped to [0, 1]); animation alpha tracks write this.
    void SetAlpha(float alpha) { m_alpha = Mathf::Clamp01(alpha); }
    /// Whether selectables below may be used (default true).
    bool interactable() const { return m_interactable; }
    /// Sets interactable.
    void SetInteractable(bool value) { m_interactable = value; }
    /// Whether graphics below take part in hit testing (default true).
    bool blocksRaycasts() const { return m_blocksRaycasts; }
    /// Sets blocksRaycasts.
    void SetBlocksRaycasts(bool value) { m_blocksRaycasts = value; }
    /// When true, groups above this one do not apply to this subtree (default false).
    bool ignoreParentGroups() const { return m_ignoreParentGroups; }
    /// Sets ignoreParentGroups.
    void SetIgnoreParentGroups(bool value) { m_ignoreParentGroups = value; }

private:
    float m_alpha = 1.f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

}  // namespace Engine
