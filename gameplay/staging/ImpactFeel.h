#pragma once
// ImpactFeel: the jolt of a hit — a short hit-stop and a camera shake, both scaled by the hit's damage.
//
// Damage share s = min(1, damage / the object's full health) (a destroying hit counts as 1).
//  - Shake: for SHAKE_FRAMES frames the rendered camera sits SHAKE_MIN + (SHAKE_MAX − SHAKE_MIN) × s metres
//    off its place at most, on a fixed decaying wobble, then back at rest. The offset is added after every
//    Update (LateUpdate) and taken off again once the frame is drawn, so the staging (CameraController) and
//    everything reading the camera between frames see the camera where the staging put it.
//  - Hit-stop: on a hit that leaves the object standing, game time runs at HIT_STOP_SCALE for
//    HIT_STOP_MIN_FRAMES + round(s × (HIT_STOP_MAX_FRAMES − HIT_STOP_MIN_FRAMES)) frames, then at 1 again.
//    A destroying hit has the action replay's slow motion instead, which owns the time scale.
// Both are counted in frames, not seconds, and use no random numbers: a headless run and a window play
// the same game, and a seed gives the same drops with or without the effect.
// Main thread; one per main camera.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"

class Smashable;

/// The hit's shake and hit-stop. Ownership: owned by the main camera's object.
class ImpactFeel : public Engine::Component {
public:
    static constexpr int SHAKE_FRAMES = 18;             ///< Frames a shake lasts.
    static constexpr float SHAKE_MIN = 0.06f;           ///< Metres: the largest offset of a feeble hit.
    static constexpr float SHAKE_MAX = 0.35f;           ///< Metres: the largest offset of a destroying hit.
    static constexpr int HIT_STOP_MIN_FRAMES = 3;       ///< Frames of hit-stop of a feeble hit.
    static constexpr int HIT_STOP_MAX_FRAMES = 7;       ///< Frames of hit-stop of a hit taking the whole health.
    static constexpr float HIT_STOP_SCALE = 0.05f;      ///< Game-time scale during the hit-stop.

    /// The damage one droppable hit does now (the power benefit truncated, as the smashable takes it).
    static int64_t HitDamage();
    /// The damage share of a hit (see the file comment): 1 when destroyed, else damage ÷ full health in [0, 1].
    static float DamageShare(bool destroyed, int64_t damage, int64_t fullHealth);
    /// The shake's offset at frame `frame` (0 = the hit's frame) of a shake of `amplitude` metres; zero from
    /// SHAKE_FRAMES on.
    static Engine::Vector3 ShakeOffset(int frame, float amplitude);

    /// The offset the camera was drawn with in the last frame (zero at rest). The camera itself is back at
    /// its place between frames.
    Engine::Vector3 GetShakeOffset() const { return m_drawn; }
    /// Frames of shake still to come (0 at rest).
    int GetShakeFramesLeft() const { return m_shakeFrame < SHAKE_FRAMES && m_amplitude > 0.f ? SHAKE_FRAMES - m_shakeFrame : 0; }
    /// Frames of hit-stop still to come (0 when game time runs freely).
    int GetHitStopFramesLeft() const { return m_hitStopFrames; }

    /// Subscribes to SmashableHit.
    void Awake() override;
    /// Starts the routine that takes the offset off after each drawn frame.
    void Start() override;
    /// Adds this frame's shake offset; counts the hit-stop down.
    void LateUpdate() override;
    /// Ends the subscription; gives game time back.
    void OnDestroy() override;

private:
    void OnHit(bool destroyed, Smashable* smashable);
    Engine::Routine RestAfterDrawing();

    float m_amplitude = 0.f;
    int m_shakeFrame = SHAKE_FRAMES;
    int m_hitStopFrames = 0;
    Engine::Vector3 m_applied;  // on the camera now (until the end of the frame)
    Engine::Vector3 m_drawn;    // of the last drawn frame
};
