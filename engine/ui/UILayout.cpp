#include "engine/ui/UILayout.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenInfo.h"
#include "engine/ui/Selectable.h"

namespace Engine {

// ---- 1. frames ----

Rect UIFrame::ScreenRect() const {
    const float x0 = origin.x + scale.x * rect.xMin();
    const float x1 = origin.x + scale.x * rect.xMax();
    const float y0 = origin.y + scale.y * rect.yMin();
    const float y1 = origin.y + scale.y * rect.yMax();
    return Rect::MinMax(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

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
    if (const auto* rt = dynamic_cast<const RectTransform*>(&child)) {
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
    const Vector2 size = (a1 - a0) + sizeDelta;
    const Vector2 pivotPosition = a0 + Vector2::Scale(a1 - a0, pivot) + Vector2{local.x, local.y};

    UIFrame frame;
    frame.rect = Rect(-Vector2::Scale(pivot, size), size);
    frame.origin = parent.origin + Vector2::Scale(parent.scale, pivotPosition);
    frame.scale = Vector2::Scale(parent.scale, {localScale.x, localScale.y});
    return frame;
}

// ---- 2. on-demand queries ----

Canvas* UILayout::RootCanvasOf(const Transform& transform) {
    Canvas* found = nullptr;
    for (const Transform* t = &transform; t != nullptr; t = t->parent()) {
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
    }
    return found;
}

namespace {
UIFrame FrameBelow(const Transform& node, const Transform& rootNode, const Canvas& root) {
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
    const CanvasGroup* group = object.GetComponent<CanvasGroup>();
    if (group == nullptr || !group->enabled()) return parent;
    UIGroupState state = group->ignoreParentGroups() ? UIGroupState{} : parent;
    state.alpha *= group->alpha();
    state.interactable = state.interactable && group->interactable();
    state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts();
    return state;
}

UIGroupState UILayout::GroupStateAt(const Transform& transform) {
    const Transform* parent = transform.parent();
    const UIGroupState above = parent != nullptr ? GroupStateAt(*parent) : UIGroupState{};
    return Combine(above, transform.gameObject());
}

// ---- 3. the pass ----

namespace {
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
        if (!canvas->isRootCanvas() && (!canvas->overrideSorting() || HiddenByDisabledCanvasAbove(canvas->transform())))
            continue;
        m_groups.push_back({canvas, canvas->sortingLayerValue(), canvas->sortingOrder(), canvas->instanceId()});
    }
    std::stable_sort(m_groups.begin(), m_groups.end(), [](const Group& a, const Group& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.created < b.created;
    });

    for (const Group& group : m_groups) {
        Canvas& canvas = *group.canvas;
        m_pixelsPerUnit = canvas.rootCanvas().scaleFactor();
        const Transform& node = canvas.transform();
        if (canvas.isRootCanvas()) {
            Visit(node, UILayout::RootFrame(canvas), UIGroupState{}, group, true);
        } else {
            UIFrame frame;
            UILayout::FrameOf(node, frame);
            const UIGroupState above = node.parent() != nullptr ? UILayout::GroupStateAt(*node.parent()) : UIGroupState{};
            Visit(node, frame, above, group, true);
        }
    }

    // Looks first: a selectable's tint or sprite swap lands on its graphic before the items are filled.
    for (Selectable* selectable : m_selectables) selectable->ApplyLook();

    m_draw.resize(m_pending.size());
    for (size_t i = 0; i < m_pending.size(); ++i) {
        const Pending& p = m_pending[i];
        DrawItem& item = m_draw[i];
        p.graphic->FillDrawItem(item);
        item.screenRect = p.screenRect;
        item.color = p.graphic->color() * p.graphic->stateTint();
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

void UIPass::Visit(const Transform& node, const UIFrame& frame, UIGroupState group, const Group& sorting, bool isRoot) {
    const GameObject& object = node.gameObject();
    if (object.IsPendingDestroy() || !object.activeSelf()) return;
    if (!isRoot) {
        if (const Canvas* nested = object.GetComponent<Canvas>()) {
            if (!nested->enabled() || nested->overrideSorting()) return;  // hidden, or sorted as its own group
        }
    }
    group = UILayout::Combine(group, object);
    const Rect screenRect = frame.ScreenRect();
    for (const auto& component : object.components()) {
        if (component->IsPendingDestroy() || !component->enabled()) continue;
        if (auto* graphic = dynamic_cast<Graphic*>(component.get())) {
            m_pending.push_back({graphic, screenRect, group.alpha, m_pixelsPerUnit, &sorting});
            if (graphic->raycastTarget() && group.blocksRaycasts) {
                m_targets.push_back({screenRect, graphic, &graphic->gameObject()});
            }
        } else if (auto* selectable = dynamic_cast<Selectable*>(component.get())) {
            m_selectables.push_back(selectable);
        }
    }
    for (const Transform* child : node.children()) {
        Visit(*child, UILayout::ChildFrame(frame, *child), group, sorting, false);
    }
}

std::vector<RaycastTarget> UIPass::RaycastAll(Vector2 screenPoint) const {
    std::vector<RaycastTarget> hits;
    for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it) {
        if (it->screenRect.Contains(screenPoint)) hits.push_back(*it);
    }
    return hits;
}

const RaycastTarget* UIPass::Raycast(Vector2 screenPoint) const {
    for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it) {
        if (it->screenRect.Contains(screenPoint)) return &*it;
    }
    return nullptr;
}

}  // namespace Engine
