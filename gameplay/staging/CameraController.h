#pragma once
// CameraController: the main camera's staging of the drop.
//
// Modes: NEW_GAME (initial) → NEW_OBJECT (an object is introduced: the camera jumps to the object and rises
// back to the crane top after 2 s) → START (at the crane top, following its height) → FOLLOW (GameStarted:
// follows the droppable's height and turns towards the object over 2 s; speed lines after 0.25 s) → STOP
// (SmashableHit, or any upgrade) → START (RestartedGame, unless an object is being introduced).
// A height upgrade rises with the crane (at once when a rise is already under way, else after 0.05 s).
// Every rise lasts 1 s along m_dropLerp, ends in START and raises CameraLerpedUp.
// Positions are world positions; m_offset is where the scene put the camera (the crane's foot view).
// The object offset (camera minus droppable) is always taken from the camera's crane-top place, never from
// a camera caught mid-rise, so an introduction is never placed under the ground. The start-up measures
// (crane, container, m_offset) are taken by the first of Start and any event: an introduction raised
// before the camera's first frame (the launch's first object) is kept, not overwritten by Start.
// Main thread.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/animation/AnimationCurve.h"
#include "gameplay/UpgradeType.h"

namespace Engine {
class GameObject;
}
class Crane;
class DroppableContainer;
class SmashableContainer;

/// The main camera's controller. Ownership: owned by the camera's object; refers to the crane, the
/// container, the droppable and the speed-lines object weakly.
class CameraController : public Engine::Component {
public:
    /// What the camera is doing.
    enum class Mode : int { NEW_GAME = 0, START = 1, FOLLOW = 2, STOP = 3, NEW_OBJECT = 4 };

    /// Seconds before the speed lines show once the drop starts.
    static constexpr float MOTION_VFX_DELAY = 0.25f;
    /// Seconds the camera looks at the new object before rising.
    static constexpr float NEW_OBJECT_PAUSE = 2.f;
    /// Seconds of a rise.
    static constexpr float MOVE_UP_SECONDS = 1.f;

    /// The curve of the rise and of the turn towards the object (over [0, 1]); defaults to an ease in-out.
    void SetDropLerp(Engine::AnimationCurve curve) { m_dropLerp = std::move(curve); }
    /// The speed-lines object (hidden until a drop is under way).
    void SetMotionVFX(Engine::GameObject* vfx) { m_motionVFX = vfx; }
    /// The current mode.
    Mode GetMode() const { return m_mode; }
    /// The start position recorded before the first frame.
    Engine::Vector3 GetOffset() const { return m_offset; }

    /// Subscribes to the loop's events and to upgrades.
    void Awake() override;
    /// Finds the crane and the container, records the start pose, goes to the crane top.
    void Start() override;
    /// START: stays at the crane top; FOLLOW: follows the droppable's height.
    void Update() override;
    /// Ends the subscriptions.
    void OnDestroy() override;

private:
    void EnsureStarted();
    Engine::Vector3 TopPosition() const;
    void TakeObjectOffset();
    void OnGameStarted();
    void OnUpgraded(UpgradeType type);
    void MoveUp(float delay);
    float CraneHeight() const;
    Engine::Vector3 DroppablePosition() const;
    Engine::Routine MotionVFXRoutine();
    Engine::Routine LookRoutine();
    Engine::Routine MoveUpRoutine(float delay);

    Engine::AnimationCurve m_dropLerp = Engine::AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);
    Engine::WeakRef<Engine::GameObject> m_motionVFX;
    Engine::WeakRef<Crane> m_crane;
    Engine::WeakRef<SmashableContainer> m_smashableContainer;
    Engine::WeakRef<DroppableContainer> m_droppableContainer;  // where a droppable hangs before one exists
    Engine::WeakRef<Engine::GameObject> m_dropable;
    Engine::Vector3 m_offset;
    Engine::Vector3 m_objectOffset;
    Engine::Quaternion m_startRotation;
    Mode m_mode = Mode::NEW_GAME;
    bool m_started = false;
    bool m_haveObjectOffset = false;
    Engine::RoutineHandle m_effectRoutine;
    Engine::RoutineHandle m_moveUpRoutine;
    Engine::RoutineHandle m_lookRoutine;
};
