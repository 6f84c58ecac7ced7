/*
 * Turns the canvas hierarchy into draw items and raycast targets, and answers the same layout
 * questions for a single transform. Frames and group states pass from parent to child: RootFrame
 * starts a chain, ChildFrame and Combine extend it. UIPass::Build picks and sorts the canvases,
 * Visit walks their subtrees to collect graphics, selectables and targets, and then looks are
 * applied and items filled. Raycasts read the targets of the last Build from back to front, so
 * what was visited last is hit first.
 */
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenInfo.h"
#include "engine/ui/Selectable.h"

namespace Engine {

namespace {

// What the layout pass needs to know of a component's type. Type tests are the bulk of a pass, and a
// failing dynamic_cast compares type names character by character: each dynamic type is tested once,
// the first time the pass meets it, and remembered.
enum class UIKind : uint8_t { Other, Graphic, Selectable, Canvas, CanvasGroup };
// rectTransform stands apart from kind because ChildFrame asks it of transforms, for which the
// kinds have no value.
struct TypeFacts {
    UIKind kind = UIKind::Other;
    bool rectTransform = false;
};

// The returned reference stays valid as the cache grows, since an unordered_map does not move its
// elements when it rehashes.
const TypeFacts& FactsOf(const Component& component) {
    static std::unordered_map<const std::type_info*, TypeFacts> s_facts;  // main thread only
    const std::type_info* type = &typeid(component);
    auto it = s_facts.find(type);
    if (it != s_facts.end()) return it->second;
    TypeFacts facts;
    // Same precedence as the pass has always used: a graphic first, then a selectable, canvas, group.
    if (dynamic_cast<const Graphic*>(&component)) facts.kind = UIKind::Graphic;
    else if (dynamic_cast<const Selectable*>(&component)) facts.kind = UIKind::Selectable;
    else if (dynamic_cast<const Canvas*>(&component)) facts.kind = UIKind::Canvas;
    else if (dynamic_cast<const CanvasGroup*>(&component)) facts.kind = UIKind::CanvasGroup;
    facts.rectTransform = dynamic_cast<const RectTransform*>(&component) != nullptr;
    return s_facts.emplace(type, facts).first->second;
}

}  // namespace

// ---- 1. frames ----

Rect UIFrame::ScreenRect() const {
    // A negative scale swaps the edges: x from -50 to 50 at scale -2 and origin 100 gives x0 = 200
    // and x1 = 0, which min and max put back in order.
    const float x0 = origin.x + scale.x * rect.xMin();
    const float x1 = origin.x + scale.x * rect.xMax();
    const float y0 = origin.y + scale.y * rect.yMin();
    const float y1 = origin.y + scale.y * rect.yMax();
    return Rect::MinMax(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

// A 720 × 1280 screen at factor 2 gives a 360 × 640 rect centred on its pivot, with origin (360,
// 640). Its left edge maps back to 360 - 2 × 180 = 0. The factor is a divisor, so it must not be
// zero.
UIFrame UILayout::RootFrame(const Canvas& canvas) {
    const float factor = canvas.scaleFactor();
    const Vector2 screen = ScreenInfo::size();
    const Vector2 size = screen / factor;
    UIFrame frame;
    frame.rect = Rect(size * -0.5f, size);
    frame.origin = screen * 0.5f;
    frame.scale = {factor, factor};
    return frame;
}

UIFrame UILayout::ChildFrame(const UIFrame& parent, const Transform& child) {
    Vector2 anchorMin = Vector2::Zero();
    Vector2 anchorMax = Vector2::One();
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta = Vector2::Zero();
    // The static_cast below relies on this test of the dynamic type.
    if (FactsOf(child).rectTransform) {
        const auto* rt = static_cast<const RectTransform*>(&child);
        anchorMin = rt->anchorMin();
        anchorMax = rt->anchorMax();
        pivot = rt->pivot();
        sizeDelta = rt->sizeDelta();
    }
    const Vector3 local = child.localPosition();
    const Vector3 localScale = child.localScale();
    const Rect& p = parent.rect;
    const Vector2 a0 = p.min() + Vector2::Scale(anchorMin, p.size());
    const Vector2 a1 = p.min() + Vector2::Scale(anchorMax, p.size());
    // In a parent spanning x from -180 to 180, anchors 0 and 1 with size delta -20 give a width of
    // 340. With pivot 0.5 and local x 0 the pivot lands at 0 and the rect runs from -170 to 170.
    const Vector2 size = (a1 - a0) + sizeDelta;
    const Vector2 pivotPosition = a0 + Vector2::Scale(a1 - a0, pivot) + Vector2{local.x, local.y};

    UIFrame frame;
    frame.rect = Rect(-Vector2::Scale(pivot, size), size);
    // Only the parent's scale moves the pivot; the child's own scale enters in the next line, so
    // it grows the rect about the pivot without shifting it.
    frame.origin = parent.origin + Vector2::Scale(parent.scale, pivotPosition);
    frame.scale = Vector2::Scale(parent.scale, {localScale.x, localScale.y});
    return frame;
}

// ---- 2. on-demand queries ----

Canvas* UILayout::RootCanvasOf(const Transform& transform) {
    // Overwritten at each canvas met on the way up, so the topmost one wins, whether enabled or
    // not.
    Canvas* found = nullptr;
    for (const Transform* t = &transform; t != nullptr; t = t->parent()) {
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
    }
    return found;
}

namespace {
// Recurses up to the root, then builds the frames on the way back down. rootNode must be the node
// itself or one of its ancestors, or the climb would run past the top; FrameOf takes it from the
// node's own parent chain.
UIFrame FrameBelow(const Transform& node, const Transform& rootNode, const Canvas& root) {
    // The root's own local position and scale are not applied: its frame comes from the screen
    // alone.
    if (&node == &rootNode) return UILayout::RootFrame(root);
    return UILayout::ChildFrame(FrameBelow(*node.parent(), rootNode, root), node);
}
}  // namespace

bool UILayout::FrameOf(const Transform& transform, UIFrame& out) {
    const Canvas* root = RootCanvasOf(transform);
    if (root == nullptr) return false;
    out = FrameBelow(transform, root->transform(), *root);
    return true;
}

UIGroupState UILayout::Combine(const UIGroupState& parent, const GameObject& object) {
    return Combine(parent, object.GetComponent<CanvasGroup>());
}

UIGroupState UILayout::Combine(const UIGroupState& parent, const CanvasGroup* group) {
    if (group == nullptr || !group->enabled()) return parent;
    // Parent alpha 0.5 and group alpha 0.5 combine to 0.25. With ignoreParentGroups the state
    // starts from its defaults instead, so the parent's values drop out.
    UIGroupState state = group->ignoreParentGroups() ? UIGroupState{} : parent;
    state.alpha *= group->alpha();
    state.interactable = state.interactable && group->interactable();
    state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts();
    return state;
}

UIGroupState UILayout::GroupStateAt(const Transform& transform) {
    const Transform* parent = transform.parent();
    // Recursion ends at the topmost transform, so groups are combined from the top down, as
    // ignoreParentGroups requires.
    const UIGroupState above = parent != nullptr ? GroupStateAt(*parent) : UIGroupState{};
    return Combine(above, transform.gameObject());
}

// ---- 3. the pass ----

namespace {
// Starts at the parent, as the caller has already tested the canvas itself. A canvas with its own
// sorting is not reached through the outer canvas's walk, so a disabled one above it has to be
// looked for here.
bool HiddenByDisabledCanvasAbove(const Transform& node) {
    for (const Transform* t = node.parent(); t != nullptr; t = t->parent()) {
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>(); c != nullptr && !c->enabled()) return true;
    }
    return false;
}
}  // namespace

void UIPass::Build() {
    m_groups.clear();
    m_pending.clear();
    m_selectables.clear();
    m_targets.clear();

    for (Canvas* canvas : Canvas::enabledCanvases()) {
        if (canvas->IsPendingDestroy() || !canvas->isActiveAndEnabled()) continue;
        // A nested canvas without its own sorting gets no group, because Visit draws it as part of
        // the canvas above it; listing it here would draw it twice.
        if (!canvas->isRootCanvas() && (!canvas->overrideSorting() || HiddenByDisabledCanvasAbove(canvas->transform())))
            continue;
        m_groups.push_back({canvas, canvas->sortingLayerValue(), canvas->sortingOrder(), canvas->instanceId()});
    }
    // The creation order makes every key unique, so a plain sort gives the stable order (and, unlike
    // stable_sort, needs no temporary buffer every frame).
    std::sort(m_groups.begin(), m_groups.end(), [](const Group& a, const Group& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.created < b.created;
    });

    // Pending entries keep pointers to these groups, so m_groups must not change until the draw
    // items are filled.
    for (const Group& group : m_groups) {
        Canvas& canvas = *group.canvas;
        // Visit copies this into each pending graphic, so it has to be set before the walk of each
        // group.
        m_pixelsPerUnit = canvas.rootCanvas().scaleFactor();
        const Transform& node = canvas.transform();
        if (canvas.isRootCanvas()) {
            Visit(node, UILayout::RootFrame(canvas), UIGroupState{}, group, true);
        } else {
            UIFrame frame;
            UILayout::FrameOf(node, frame);
            // The state stops at the parent because Visit adds the node's own CanvasGroup.
            // Starting from the node's state would count that group twice, turning alpha 0.5 into
            // 0.25.
            const UIGroupState above = node.parent() != nullptr ? UILayout::GroupStateAt(*node.parent()) : UIGroupState{};
            Visit(node, frame, above, group, true);
        }
    }

    // Looks first: a selectable's tint or sprite swap lands on its graphic before the items are filled.
    for (const SelectableEntry& entry : m_selectables) entry.selectable->ApplyLook(entry.groupsInteractable);

    // Items of the previous pass survive the resize, so FillDrawItem has to overwrite or clear the
    // stale fields that matter.
    m_draw.resize(m_pending.size());
    for (size_t i = 0; i < m_pending.size(); ++i) {
        const Pending& p = m_pending[i];
        DrawItem& item = m_draw[i];
        p.graphic->FillDrawItem(item);
        item.screenRect = p.screenRect;
        item.color = p.graphic->color() * p.graphic->stateTint();
        // Group alpha comes on top of the base and tint alphas: 1 × 0.502 × 0.5 leaves 0.251.
        item.color.a *= p.alpha;
        item.pixelsPerUnit = p.pixelsPerUnit;
        item.sortingLayerValue = p.group->layer;
        item.sortingOrder = p.group->order;
        item.camera = p.group->canvas->renderMode() == RenderMode::ScreenSpaceCamera ? p.group->canvas->worldCamera()
                                                                                    : nullptr;
        item.object = &p.graphic->gameObject();
        item.objectId = item.object->instanceId();
    }
}

// Adds one object and then its subtree to the lists. `frame` already belongs to this node, while
// `group` is still the state above it and is combined with the node's own CanvasGroup here. isRoot
// marks the canvas that the sorting group was made for.
void UIPass::Visit(const Transform& node, const UIFrame& frame, UIGroupState group, const Group& sorting, bool isRoot) {
    GameObject& object = node.gameObject();
    // Returning here cuts off the whole subtree, so testing activeSelf is enough for objects below
    // an inactive one.
    if (object.IsPendingDestroy() || !object.activeSelf()) return;

    // One classifying walk over the components (the transform is always the first): type tests are
    // the bulk of a layout pass, so each component is tested once.
    const Canvas* nested = nullptr;
    const CanvasGroup* canvasGroup = nullptr;
    const size_t firstPending = m_pending.size();
    const size_t firstSelectable = m_selectables.size();
    const auto& components = object.components();
    for (size_t i = 1; i < components.size(); ++i) {
        Component* component = components[i].get();
        if (component->IsPendingDestroy()) continue;
        switch (FactsOf(*component).kind) {
            case UIKind::Graphic: {
                auto* graphic = static_cast<Graphic*>(component);
                // Rect and alpha are filled in after the loop, since a CanvasGroup or Canvas later
                // in the component list can still change or cancel this entry.
                if (graphic->enabled()) m_pending.push_back({graphic, Rect(), 0.f, m_pixelsPerUnit, &sorting});
                break;
            }
            case UIKind::Selectable: {
                auto* selectable = static_cast<Selectable*>(component);
                if (selectable->enabled()) m_selectables.push_back({selectable, false});
                break;
            }
            case UIKind::Canvas:
                if (nested == nullptr) nested = static_cast<const Canvas*>(component);
                break;
            case UIKind::CanvasGroup:
                if (canvasGroup == nullptr) canvasGroup = static_cast<const CanvasGroup*>(component);
                break;
            case UIKind::Other:
                break;
        }
    }
    // Without the isRoot test a canvas with its own sorting would discard itself when its own
    // group is walked. The resizes take back what this object added before its canvas was known.
    if (!isRoot && nested != nullptr && (!nested->enabled() || nested->overrideSorting())) {
        // Hidden, or sorted as a group of its own: nothing of this subtree belongs to this group.
        m_pending.resize(firstPending);
        m_selectables.resize(firstSelectable);
        return;
    }
    group = UILayout::Combine(group, canvasGroup);
    const Rect screenRect = frame.ScreenRect();
    // The children have not been visited yet, so the entries from firstPending on are just this
    // object's own.
    for (size_t i = firstPending; i < m_pending.size(); ++i) {
        Pending& p = m_pending[i];
        p.screenRect = screenRect;
        p.alpha = group.alpha;
        if (p.graphic->raycastTarget() && group.blocksRaycasts) {
            m_targets.push_back({screenRect, p.graphic, &object});
        }
    }
    for (size_t i = firstSelectable; i < m_selectables.size(); ++i) m_selectables[i].groupsInteractable = group.interactable;

    // Children come after their parent and later siblings after earlier ones, so the backward
    // raycasts meet a child before its parent.
    for (const Transform* child : node.children()) {
        Visit(*child, UILayout::ChildFrame(frame, *child), group, sorting, false);
    }
}

// Lists the hits from the last visited target to the first, as copies that stay usable after
// another Build.
std::vector<RaycastTarget> UIPass::RaycastAll(Vector2 screenPoint) const {
    std::vector<RaycastTarget> hits;
    for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it) {
        if (it->screenRect.Contains(screenPoint)) hits.push_back(*it);
    }
    return hits;
}

const RaycastTarget* UIPass::Raycast(Vector2 screenPoint) const {
    for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it) {
        // Points into m_targets, so the result must not be kept past the next Build, which clears
        // that list.
        if (it->screenRect.Contains(screenPoint)) return &*it;
    }
    return nullptr;
}

}  // namespace Engine
