/*
 * Keeps the state of a falling droppable and plays its impact again after a destroying hit. Event
 * handlers only store references and start routines; the timing lives in the routines, which run
 * side by side and wait in game time. The cameras, droppable and smashable are held weakly and
 * looked up again after waits, since they may disappear in between. Time scale and current camera
 * are global, so both are restored at the end.
 */
#include "gameplay/staging/ActionReplay.h"

#include "core/HapticType.h"
#include "core/Zandor.h"
#include "core/ui/ScreenManager.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "gameplay/Droppable.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/Smashable.h"

namespace {
constexpr int HAPTIC_PULSES = 5;
constexpr float HAPTIC_SPACING = 0.1f;
}  // namespace

void ActionReplay::SetCameras(std::vector<Engine::Camera*> cameras) { m_cameras.assign(cameras.begin(), cameras.end()); }

void ActionReplay::Awake() {
    GameplayEvents::SmashableHit.Subscribe(this, [this](bool destroyed, Smashable* smashable) {
        if (!destroyed) return;
        m_smashable = smashable;
        StartRoutine(SlowMotion());
        StartRoutine(Replay());
    });
    GameplayEvents::SmashableHitAgain.Subscribe(this, [this] { m_actionReplay = false; });
    GameplayEvents::DropableCreated.Subscribe(this, [this](Engine::GameObject* object) {
        if (object == nullptr) return;
        Droppable* droppable = object->GetComponent<Droppable>();
        // A character hands over its physics body's object; the droppable sits above it.
        if (droppable == nullptr) droppable = object->GetComponentInParent<Droppable>();
        if (droppable != nullptr) m_droppable = droppable;
    });
}

void ActionReplay::OnDestroy() {
    GameplayEvents::SmashableHit.Unsubscribe(this);
    GameplayEvents::SmashableHitAgain.Unsubscribe(this);
    GameplayEvents::DropableCreated.Unsubscribe(this);
    // Cut short mid slow motion, the game would otherwise stay slowed down for good.
    if (m_slowMotion) Engine::Time::SetTimeScale(1.f);
}

void ActionReplay::StartRecording(Droppable* droppable) {
    // While a recording is armed, later calls are ignored, so the first state recorded for a drop
    // is the one replayed.
    if (m_actionReplay || droppable == nullptr) return;
    m_droppable = droppable;
    // A droppable without a body leaves the position, rotation and angular velocity of the
    // previous recording in place; only the fall velocity below is replaced.
    if (Engine::Rigidbody* body = droppable->body()) {
        m_position = body->position();
        m_rotation = body->rotation();
        m_angularVelocity = body->angularVelocity();
    }
    m_velocity = droppable->velocity();
    m_actionReplay = true;
    GameplayEvents::SendActionReplayRecordingEvent();
}

Engine::Routine ActionReplay::SlowMotion() {
    m_slowMotion = true;
    Engine::Time::SetTimeScale(SLOW_MOTION_SCALE);
    co_await Engine::WaitForSeconds(SLOW_MOTION_HOLD);
    float scale = SLOW_MOTION_SCALE;
    while (scale < 1.f) {
        co_await Engine::NextFrame();
        scale += Engine::Time::deltaTime() * SLOW_MOTION_RECOVERY;
        Engine::Time::SetTimeScale(scale < 1.f ? scale : 1.f);
    }
    m_slowMotion = false;
}

Engine::Routine ActionReplay::HapticBurst() {
    for (int i = 0; i < HAPTIC_PULSES; ++i) {
        Zandor::TriggerHaptics(ZDHaptics::HapticType::HEAVY);
        // No wait follows the last pulse, so five pulses span 0.4 s.
        if (i + 1 < HAPTIC_PULSES) co_await Engine::WaitForSeconds(HAPTIC_SPACING);
    }
}

void ActionReplay::SetCanvasCamera(Engine::Camera* camera) {
    Engine::Canvas* canvas = ZDCore::ScreenManager::Instance()->GetCanvas();
    if (canvas != nullptr) canvas->rootCanvas().SetWorldCamera(camera);
}

void ActionReplay::PutDroppableBack() {
    // Covers a replay for which no droppable was handed over, or whose droppable has since been
    // destroyed.
    if (m_droppable.Get() == nullptr) m_droppable = Engine::FindObjectOfType<Droppable>();
    Droppable* droppable = m_droppable.Get();
    if (droppable == nullptr) return;
    if (Engine::Rigidbody* body = droppable->body()) {
        // After the impact the body is dynamic, so the velocities still reach it before it turns kinematic.
        body->SetVelocity(Engine::Vector3());
        body->SetAngularVelocity(m_angularVelocity);
        body->SetPosition(m_position);
        body->SetRotation(m_rotation);
        body->SetIsKinematic(true);
    }
    droppable->SetVelocity(m_velocity);
    droppable->SetStarted();
}

Engine::Routine ActionReplay::Replay() {
    co_await Engine::WaitForSeconds(REPLAY_DELAY);
    // Remembered before a replay camera becomes current; taken later, the fallback to the current
    // camera could return a replay camera and the view would never go back.
    m_mainCam = Engine::Camera::main() != nullptr ? Engine::Camera::main() : Engine::Camera::current();
    m_playing = true;
    GameplayEvents::SendActionReplayStartedEvent();
    for (const auto& ref : m_cameras) {
        Engine::Camera* camera = ref.Get();
        // A destroyed camera is skipped at once and takes no time in the replay.
        if (camera == nullptr) continue;
        camera->gameObject().SetActive(true);
        camera->MakeCurrent();
        SetCanvasCamera(camera);
        // The object is rebuilt for every camera because the previous pass shattered it.
        if (Smashable* smashable = m_smashable.Get()) smashable->Reconfig();
        PutDroppableBack();
        co_await Engine::WaitForSeconds(IMPACT_DELAY);
        // Started without being awaited, so the pulses do not delay the impact event or the camera
        // change.
        StartRoutine(HapticBurst());
        GameplayEvents::SendSmashableHitAgain();
        if (Smashable* smashable = m_smashable.Get()) smashable->PlaySFX(true);
        co_await Engine::WaitForSeconds(PHYSICS_RESOLVE_WAIT_TIME);
        StartRoutine(HapticBurst());
        if (Engine::Camera* current = ref.Get()) current->gameObject().SetActive(false);
    }
    if (Engine::Camera* main = m_mainCam.Get()) {
        main->MakeCurrent();
        SetCanvasCamera(main);
    }
    // Cleared before the event is raised, so handlers that ask PlayingActionReplay get false.
    m_playing = false;
    GameplayEvents::SendActionReplayFinishedEvent();
}
