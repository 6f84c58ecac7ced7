#pragma once
// UI layout: where every rect lands on screen, what gets drawn in which order, and what a click hits.
//
// Contents:
//  1. UIFrame and the per-node rules (RectTransform.h documents the anchor/pivot maths).
//  2. On-demand queries for one transform (screen rect, inherited group state).
//  3. UIPass: one walk over every sorting group (Canvas.h documents the order) that yields the draw
//     list, the raycast targets in the same order, and applies the selectables' looks.
// Everything here is plain code over the object tree: no GPU, no platform.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Rect.h"

namespace Engine {

class Canvas;
class CanvasGroup;
class GameObject;
class Graphic;
class Selectable;
class Transform;

/// A node's placement: its rect in its own coordinates (pivot at the origin) and the map from those
/// coordinates to screen pixels, screen = origin + scale × p (component-wise).
struct UIFrame {
    Rect rect;                ///< The node's rect in its own units (canvas units).
    Vector2 origin;           ///< Screen position of the node's pivot.
    Vector2 scale{1.f, 1.f};  ///< Screen pixels per local unit on each axis.

    /// The rect on screen (normalised when a negative scale flips it).
    Rect ScreenRect() const;
};

/// What CanvasGroups above a node allow (multiplied down the hierarchy).
struct UIGroupState {
    float alpha = 1.f;           ///< Product of group alphas.
    bool interactable = true;    ///< No group above forbids interaction.
    bool blocksRaycasts = true;  ///< No group above lets clicks through.
};

/// Stateless layout rules and on-demand queries. Main thread.
class UILayout {
public:
    /// Frame of a root canvas: the whole screen, scaled by the canvas's scale factor.
    static UIFrame RootFrame(const Canvas& canvas);
    /// Frame of `child` placed inside `parent` (RectTransform rules, or fill-parent for a plain Transform).
    static UIFrame ChildFrame(const UIFrame& parent, const Transform& child);
    /// Frame of any transform under a canvas, computed now from its ancestors. False when no canvas is
    /// above it (or on it).
    static bool FrameOf(const Transform& transform, UIFrame& out);
    /// The top-most canvas above or on `transform`, or nullptr.
    static Canvas* RootCanvasOf(const Transform& transform);
    /// Group state in effect at `transform` (its own CanvasGroup included).
    static UIGroupState GroupStateAt(const Transform& transform);
    /// `parent` combined with the CanvasGroup on `object` (if enabled).
    static UIGroupState Combine(const UIGroupState& parent, const GameObject& object);
    /// `parent` combined with `group` (null or disabled: `parent` unchanged).
    static UIGroupState Combine(const UIGroupState& parent, const CanvasGroup* group);
};

/// One hit-testable graphic, in draw order.
struct RaycastTarget {
    Rect screenRect;                ///< Where it is on screen.
    Graphic* graphic = nullptr;     ///< The graphic (valid within the frame of the pass).
    GameObject* object = nullptr;   ///< Its object.
};

/// One layout pass over all canvases. Build() may run more than once per frame (the event system
/// rebuilds before hit testing so clicks see the tree as it is now). Reuses its buffers, so steady
/// frames do not grow memory.
/// Ownership: owns its lists; the pointers in them are valid until the frame's deferred destroys.
class UIPass {
public:
    /// Walks every sorting group: fills the draw list and the raycast targets, applies selectable looks.
    void Build();
    /// The draw list of the last Build, back to front.
    const std::vector<DrawItem>& drawList() const { return m_draw; }
    /// The raycast targets of the last Build, bottom to top.
    const std::vector<RaycastTarget>& raycastTargets() const { return m_targets; }
    /// Every raycast target under `screenPoint`, top-most first.
    std::vector<RaycastTarget> RaycastAll(Vector2 screenPoint) const;
    /// The top-most raycast target under `screenPoint`, or nullptr.
    const RaycastTarget* Raycast(Vector2 screenPoint) const;

private:
    struct Group {
        Canvas* canvas;
        int layer;
        int order;
        uint64_t created;
    };
    void Visit(const Transform& node, const UIFrame& frame, UIGroupState group, const Group& sorting, bool isRoot);

    struct Pending {  // a graphic met by the walk, filled into a DrawItem once the looks are applied
        Graphic* graphic;
        Rect screenRect;
        float alpha;
        float pixelsPerUnit;
        const Group* group;
    };

    std::vector<Group> m_groups;
    std::vector<Pending> m_pending;
    std::vector<DrawItem> m_draw;
    struct SelectableEntry {
        Selectable* selectable;
        bool groupsInteractable;
    };
    std::vector<SelectableEntry> m_selectables;
    std::vector<RaycastTarget> m_targets;
    float m_pixelsPerUnit = 1.f;
};

}  // namespace Engine
