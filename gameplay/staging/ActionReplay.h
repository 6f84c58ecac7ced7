#pragma once
// ActionReplay: slow motion at a destroying hit, then the impact replayed from the replay cameras.
//
//  - Recording: the record trigger above the object hands over the falling droppable; its body's position,
//    rotation and angular velocity and its own fall velocity are kept (once per drop: SmashableHitAgain disarms)
//    and ActionReplayRecording is raised (the smashable records its pose).
//  - A destroying SmashableHit starts, side by side:
//      slow motion: time scale 0.25; after 0.3 s of game time it grows by 1.5 × the frame's game time per frame
//      and is set to exactly 1 when it gets there (about 0.5 s of game time later);
//      the replay: 2.3 s of game time after the hit ActionReplayStarted is raised; each replay camera in turn
//      becomes the current camera (and the UI canvas's), the object is rebuilt (Reconfig) and the droppable put
//      back where it was recorded, falling again; 0.3 s later a heavy haptic burst, SmashableHitAgain (the object
//      shatters) and the smashed sound; PHYSICS_RESOLVE_WAIT_TIME later another burst and the camera goes off
//      (2.3 s per camera). Then the main camera is current again and ActionReplayFinished is raised.
// A droppable that never passed the trigger is replayed from the last recorded state. Main thread.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Engine {
class Camera;
class GameObject;
}  // namespace Engine
class Droppable;
class Smashable;

/// The action replay. Ownership: owned by its object; refers to the cameras, the droppable and the smashable
/// weakly.
class ActionReplay : public Engine::Component {
public:
    /// Time scale of the slow motion.
    static constexpr float SLOW_MOTION_SCALE = 0.25f;
    /// Game seconds the slow motion holds before speeding up.
    static constexpr float SLOW_MOTION_HOLD = 0.3f;
    /// Time-scale gained per game second while speeding up.
    static constexpr float SLOW_MOTION_RECOVERY = 1.5f;
    /// Game seconds from the hit to the replay.
    static constexpr float REPLAY_DELAY = 2.3f;
    /// Game seconds from putting the droppable back to the replayed impact.
    static constexpr float IMPACT_DELAY = 0.3f;
    /// Game seconds each replay camera shows the pieces flying.
    static constexpr float PHYSICS_RESOLVE_WAIT_TIME = 2.f;

    /// The replay cameras, in the order they show (their objects start switched off).
    void SetCameras(std::vector<Engine::Camera*> cameras);
    /// Keeps the droppable's state for the replay (called by the record trigger).
    void StartRecording(Droppable* droppable);
    /// True between ActionReplayStarted and ActionReplayFinished.
    bool PlayingActionReplay() const { return m_playing; }
    /// True while a recording waits to be replayed.
    bool IsArmed() const { return m_actionReplay; }

    /// Subscribes to SmashableHit, SmashableHitAgain and DropableCreated.
    void Awake() override;
    /// Ends the subscriptions; the time scale goes back to 1 if a slow motion was cut short.
    void OnDestroy() override;

private:
    Engine::Routine SlowMotion();
    Engine::Routine Replay();
    Engine::Routine HapticBurst();
    void PutDroppableBack();
    void SetCanvasCamera(Engine::Camera* camera);

    std::vector<Engine::WeakRef<Engine::Camera>> m_cameras;
    Engine::WeakRef<Engine::Camera> m_mainCam;
    Engine::Vector3 m_position;
    Engine::Quaternion m_rotation;
    Engine::Vector3 m_velocity;
    Engine::Vector3 m_angularVelocity;
    Engine::WeakRef<Droppable> m_droppable;
    Engine::WeakRef<Smashable> m_smashable;
    bool m_actionReplay = false;
    bool m_playing = false;
    bool m_slowMotion = false;
};
