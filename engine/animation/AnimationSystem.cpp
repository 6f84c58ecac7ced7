/*
 * Steps the animators from a copy of the enabled list, because events fired in Advance can enable
 * or disable animators and change that list.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/Time.h"
#include "engine/animation/Animator.h"

namespace Engine {

void AnimationSystem::Animate(float dt) {
    m_snapshot = Animator::enabledAnimators();
    for (Animator* animator : m_snapshot) {
        if (animator->IsPendingDestroy() || !animator->isActiveAndEnabled()) continue;
        animator->Advance(animator->updateMode() == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : dt);
    }
}

}  // namespace Engine
