/*
 * Drives one cloud renderer's alpha from the camera's vertical distance, with a timed fade taking
 * over once a drop starts. Update refreshes m_active while there is a target, and the GameStarted
 * handler uses that last value to decide whether to fade. While m_fading is set, only the routine
 * writes the alpha; RestartedGame hands it back to Update.
 */
#include "gameplay/staging/CloudController.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "gameplay/GameplayEvents.h"

void CloudController::Configure(Engine::MeshRenderer* cloudMesh, float minAlpha, float minHeight, float maxAlpha) {
    m_cloudMesh = cloudMesh;
    m_minAlpha = minAlpha;
    m_minHeight = minHeight;
    m_maxAlpha = maxAlpha;
}

void CloudController::Awake() {
    // The renderer's colour is the cloud material.
    m_cloudMat = m_cloudMesh;
    GameplayEvents::GameStarted.Subscribe(this, [this] {
        if (!m_active) return;
        if (m_fade) StopRoutine(m_fade);
        m_fade = StartRoutine(Fade());
    });
    GameplayEvents::RestartedGame.Subscribe(this, [this] {
        TakeTarget();
        if (m_fade) StopRoutine(m_fade);
        m_fade = {};
        m_fading = false;
    });
}

void CloudController::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this);
    GameplayEvents::RestartedGame.Unsubscribe(this);
}

void CloudController::Start() { TakeTarget(); }

void CloudController::TakeTarget() {
    if (Engine::Camera* camera = Engine::Camera::main()) m_target = &camera->transform();
}

void CloudController::Update() {
    const Engine::Transform* target = m_target.Get();
    if (target == nullptr) return;
    // With m_minHeight 10 and clouds at y 50, a camera at 61 is active and one at 55 is not.
    m_active = std::fabs(transform().position().y - target->position().y) >= m_minHeight;
    if (m_fading) return;
    if (auto* material = m_cloudMat.Get()) material->SetAlpha(m_active ? m_maxAlpha : 0.f);
}

Engine::Routine CloudController::Fade() {
    m_fading = true;
    Engine::MeshRenderer* material = m_cloudMat.Get();
    // Starting from the current alpha keeps a restarted fade from jumping; from 0.7 to 0 it passes
    // 0.35 at 1.5 s.
    const float from = material ? material->alpha() : m_maxAlpha;
    float t = 0.f;
    while (t < FADE_SECONDS) {
        co_await Engine::NextFrame();
        t += Engine::Time::deltaTime();
        if (auto* m = m_cloudMat.Get()) m->SetAlpha(Engine::Mathf::Lerp(from, m_minAlpha, t / FADE_SECONDS));
    }
    // m_fading stays set, so Update does not lift the alpha back before RestartedGame.
    m_fade = {};
}
