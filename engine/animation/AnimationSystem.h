#pragma once
// The animation slot of the frame: advances every enabled animator.
#include <vector>

#include "engine/App.h"

namespace Engine {

class Animator;

/// Frame system for slot 7. Animators enabled during the step (by an animation event) start stepping
/// next frame; animators switched off during it are skipped. Normal-mode animators get the frame's
/// scaled delta, UnscaledTime ones the real delta.
/// Ownership: owns only a scratch list of animator pointers.
class AnimationSystem : public FrameSystem {
public:
    /// Slot 7: Advance on every enabled animator, in the order they were enabled.
    void Animate(float dt) override;

private:
    std::vector<Animator*> m_snapshot;
};

}  // namespace Engine
