/*
 * Moves the camera through a drop according to one mode: resting at the crane top, following the
 * droppable, standing still after a hit, or rising to the top again. Event handlers switch the
 * mode, Update places the camera while it rests or follows, and routines handle the turn towards
 * the object, the rise and the delayed motion effect. The position and rotation the camera has in
 * the scene are the base of every later placement, so EnsureStarted must capture them before
 * anything moves it.
 */
#include "gameplay/staging/CameraController.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "gameplay/Crane.h"
#include "gameplay/DroppableContainer.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/SmashableContainer.h"
#include "gameplay/UpgradeManager.h"

void CameraController::Awake() {
    GameplayEvents::GameStarted.Subscribe(this, [this] { OnGameStarted(); });
    GameplayEvents::RestartedGame.Subscribe(this, [this] {
        EnsureStarted();
        // With a new object the rise is already under way and sets START itself when it ends;
        // switching now would make Update jump to the top.
        if (m_mode == Mode::NEW_OBJECT) return;
        transform().SetRotation(m_startRotation);
        m_mode = Mode::START;
    });
    GameplayEvents::DropableCreated.Subscribe(this, [this](Engine::GameObject* droppable) {
        EnsureStarted();
        m_dropable = droppable;
        if (m_mode == Mode::NEW_GAME && droppable != nullptr) TakeObjectOffset();
    });
    GameplayEvents::SmashableHit.Subscribe(this, [this](bool, Smashable*) {
        m_mode = Mode::STOP;
        // A hit that comes before the effect's delay has passed must also cancel the routine, or
        // the effect would switch on after the impact.
        if (m_effectRoutine) StopRoutine(m_effectRoutine);
        m_effectRoutine = {};
        if (auto* vfx = m_motionVFX.Get()) vfx->SetActive(false);
    });
    GameplayEvents::NewObject.Subscribe(this, [this] {
        EnsureStarted();
        m_mode = Mode::NEW_OBJECT;
        if (!m_haveObjectOffset) TakeObjectOffset();  // the launch's first object comes before its droppable
        // Places the camera relative to the new object as it was to the hanging droppable, then
        // lets it rise from there.
        if (auto* container = m_smashableContainer.Get()) transform().SetPosition(container->transform().position() + m_objectOffset);
        MoveUp(NEW_OBJECT_PAUSE);
    });
    UpgradeManager::Upgraded.Subscribe(this, [this](UpgradeType type, int, bool) { OnUpgraded(type); });
}

void CameraController::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this);
    GameplayEvents::RestartedGame.Unsubscribe(this);
    GameplayEvents::DropableCreated.Unsubscribe(this);
    GameplayEvents::SmashableHit.Unsubscribe(this);
    GameplayEvents::NewObject.Unsubscribe(this);
    UpgradeManager::Upgraded.Unsubscribe(this);
}

void CameraController::Start() { EnsureStarted(); }

// Called from handlers as well as Start, because an event can arrive before Start has run. The
// flag makes it run once: a second capture would take an already raised position as the base and
// add the crane height twice.
void CameraController::EnsureStarted() {
    if (m_started) return;
    m_started = true;
    m_crane = Engine::FindObjectOfType<Crane>();
    m_smashableContainer = Engine::FindObjectOfType<SmashableContainer>();
    m_droppableContainer = Engine::FindObjectOfType<DroppableContainer>();
    m_offset = transform().position();
    m_startRotation = transform().rotation();
    transform().SetPosition(TopPosition());
}

// Measures from the crane top to the droppable, or to its container when there is none; with
// neither, the old offset stays. A top at (0, 25, -10) and a droppable at (0, 18, 0) give (0, 7,
// -10), so a droppable that has fallen to y = 6 puts the camera at y = 13.
void CameraController::TakeObjectOffset() {
    Engine::Vector3 hanging;
    if (m_dropable.Get() != nullptr) {
        hanging = DroppablePosition();
    } else if (const DroppableContainer* container = m_droppableContainer.Get()) {
        hanging = container->transform().position();
    } else {
        return;
    }
    m_objectOffset = TopPosition() - hanging;
    m_haveObjectOffset = true;
}

Engine::Vector3 CameraController::TopPosition() const { return m_offset + Engine::Vector3(0.f, CraneHeight(), 0.f); }

float CameraController::CraneHeight() const {
    const Crane* crane = m_crane.Get();
    return crane ? crane->GetHeight() : 0.f;
}

Engine::Vector3 CameraController::DroppablePosition() const {
    const Engine::GameObject* droppable = m_dropable.Get();
    return droppable ? droppable->transform().position() : Engine::Vector3();
}

void CameraController::Update() {
    if (m_mode == Mode::START) {
        // Computed anew each frame, so a resting camera goes along with a change in crane height.
        transform().SetPosition(TopPosition());
    } else if (m_mode == Mode::FOLLOW && m_dropable.Get() != nullptr) {
        Engine::Vector3 position = transform().position();
        // Only the height follows; x and z stay where they were when the drop began.
        position.y = DroppablePosition().y + m_objectOffset.y;
        transform().SetPosition(position);
    }
}

void CameraController::OnGameStarted() {
    EnsureStarted();
    // A rise left running would set START at its end and break off the follow.
    if (m_moveUpRoutine) {
        // A start tapped during a rise: the rise is cut short at its end, the crane top.
        StopRoutine(m_moveUpRoutine);
        transform().SetPosition(TopPosition());
    }
    m_moveUpRoutine = {};
    if (m_effectRoutine) StopRoutine(m_effectRoutine);
    m_effectRoutine = StartRoutine(MotionVFXRoutine());
    if (m_dropable.Get() != nullptr) TakeObjectOffset();
    // Set before LookRoutine starts, because its loop runs only in this mode.
    m_mode = Mode::FOLLOW;
    if (m_lookRoutine) StopRoutine(m_lookRoutine);
    m_lookRoutine = StartRoutine(LookRoutine());
}

Engine::Routine CameraController::MotionVFXRoutine() {
    co_await Engine::WaitForSeconds(MOTION_VFX_DELAY);
    if (auto* vfx = m_motionVFX.Get()) vfx->SetActive(true);
    m_effectRoutine = {};
}

Engine::Routine CameraController::LookRoutine() {
    float t = 0.f;
    while (m_mode == Mode::FOLLOW) {
        if (const SmashableContainer* container = m_smashableContainer.Get()) {
            const Engine::Vector3 toObject = container->transform().position() - transform().position();
            // With the camera practically at the object there is no direction to look in, so the
            // rotation is kept.
            if (toObject.sqrMagnitude() > 1e-6f) {
                const Engine::Quaternion look = Engine::Quaternion::LookRotation(toObject, Engine::Vector3::Up());
                // Blends from the fixed start rotation rather than the current one, so the result
                // depends on the elapsed time and not on the frame rate. Halving t stretches the
                // curve: its input reaches 1 after 2 s.
                transform().SetRotation(Engine::Quaternion::Lerp(m_startRotation, look, m_dropLerp.Evaluate(t * 0.5f)));
            }
        }
        co_await Engine::NextFrame();
        t += Engine::Time::deltaTime();
    }
    m_lookRoutine = {};
}

void CameraController::OnUpgraded(UpgradeType type) {
    EnsureStarted();
    // Leaves START before the crane grows, so that Update does not jump to the new top and the
    // rise stays visible.
    m_mode = Mode::STOP;
    if (type != UpgradeType::HEIGHT) return;
    // An upgrade during a rise starts a new one from the present position without the short delay,
    // so quick purchases run into one movement.
    if (m_moveUpRoutine) {
        StopRoutine(m_moveUpRoutine);
        m_moveUpRoutine = {};
        MoveUp(0.f);
    } else {
        MoveUp(0.05f);
    }
}

void CameraController::MoveUp(float delay) {
    // Only one rise runs at a time. A replaced one never reaches its end, so it neither changes
    // the mode nor raises the event.
    if (m_moveUpRoutine) StopRoutine(m_moveUpRoutine);
    m_moveUpRoutine = StartRoutine(MoveUpRoutine(delay));
}

Engine::Routine CameraController::MoveUpRoutine(float delay) {
    const Engine::Vector3 start = transform().position();
    if (delay > 0.f) co_await Engine::WaitForSeconds(delay);
    float t = 0.f;
    while (t < MOVE_UP_SECONDS) {
        co_await Engine::NextFrame();
        t += Engine::Time::deltaTime();
        // The target follows the crane: a section added by the same upgrade may arrive after this started.
        const Engine::Vector3 target = TopPosition();
        transform().SetPosition(Engine::Vector3::Lerp(start, target, m_dropLerp.Evaluate(t / MOVE_UP_SECONDS)));
    }
    // From here Update holds the camera at the top. Mode and handle are settled before the event,
    // so a handler may start another rise.
    m_mode = Mode::START;
    m_moveUpRoutine = {};
    GameplayEvents::SendCameraLerpedUpEvent();
}
