#pragma once
// CloudController: a cloud layer that fades as the camera passes through it. Every frame the clouds count as
// active while the camera is at least m_minHeight above or below them; unless fading, their alpha is m_maxAlpha
// when active and 0 otherwise. GameStarted while active fades the alpha to m_minAlpha over 3 s (the camera
// dives through). RestartedGame takes the main camera again and ends the fade. Main thread.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Engine {
class MeshRenderer;
class Transform;
}  // namespace Engine

/// The cloud layer. Ownership: owned by its object; refers to the renderer and the camera weakly.
class CloudController : public Engine::Component {
public:
    /// Seconds of the fade.
    static constexpr float FADE_SECONDS = 3.f;

    /// The cloud renderer and the alpha range; `minHeight` in metres.
    void Configure(Engine::MeshRenderer* cloudMesh, float minAlpha, float minHeight, float maxAlpha = 0.7f);
    /// True while the camera is far enough from the clouds.
    bool IsActive() const { return m_active; }
    /// True while a fade runs.
    bool IsFading() const { return m_fading; }

    /// Takes the material; subscribes to GameStarted and RestartedGame.
    void Awake() override;
    /// Takes the main camera as target.
    void Start() override;
    /// Activity and alpha (see the file comment).
    void Update() override;
    /// Ends the subscriptions.
    void OnDestroy() override;

private:
    void TakeTarget();
    Engine::Routine Fade();

    float m_maxAlpha = 0.7f;
    float m_minAlpha = 0.f;
    float m_minHeight = 0.f;
    Engine::WeakRef<Engine::MeshRenderer> m_cloudMesh;
    Engine::WeakRef<Engine::MeshRenderer> m_cloudMat;
    Engine::WeakRef<Engine::Transform> m_target;
    bool m_active = false;
    bool m_fading = false;
    Engine::RoutineHandle m_fade;
};
