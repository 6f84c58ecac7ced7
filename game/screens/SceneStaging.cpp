/*
 * Finds the scene's cameras, record trigger, container and light by tag, name or component, then
 * hangs new components and primitive-mesh objects on or around them. BuildStaging drives the
 * helpers: it scans the root objects once, equips what it found, and afterwards builds the crowd,
 * clouds and day/night cycle as roots of their own. A missing piece costs a warning and its own
 * feature, while the rest is still built. The animation curves address child objects by name, so
 * the names given here are part of the wiring. It is meant to run once per scene, since it adds
 * components without looking for earlier ones.
 */
#include "game/screens/SceneStaging.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "gameplay/DroppableContainer.h"
#include "gameplay/staging/ActionReplay.h"
#include "gameplay/staging/CameraController.h"
#include "gameplay/staging/ImpactFeel.h"
#include "gameplay/staging/CloudController.h"
#include "gameplay/staging/CrowdLayer.h"
#include "gameplay/staging/DayNightCycle.h"
#include "gameplay/staging/RecordTrigger.h"
#include "gameplay/staging/UpgradeVFX.h"

namespace GameScreens {

namespace {

using Engine::AnimatedProperty;
using Engine::AnimationCurve;
using Engine::Vector3;

// Must stay at 2 or more: BuildCrowd divides by CROWD_SIZE - 1 to spread the fans over the arc.
constexpr int CROWD_SIZE = 14;
constexpr float CROWD_RADIUS = 10.f;
constexpr float CLOUD_HEIGHT = 17.f;
constexpr float CLOUD_MIN_HEIGHT = 2.5f;
constexpr float CLOUD_MIN_ALPHA = 0.08f;

void Warn(const std::string& what) { Engine::Log::Write(Engine::LogSeverity::Warning, "Game", "staging: " + what); }

// The position is local to `parent`. The object is returned so that callers can go on to rescale
// it or fetch its renderer.
Engine::GameObject* MeshObject(const std::string& name, Engine::Transform* parent, Engine::MeshDesc mesh, Engine::Color color,
                               Vector3 position) {
    Engine::GameObject* object = Engine::GameObject::Create(name, parent);
    object->transform().SetLocalPosition(position);
    object->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Get(mesh), color);
    return object;
}

/// Looping vertical bob of `amplitude` metres over `seconds`.
Engine::ClipRef Bob(const char* name, float amplitude, float seconds) {
    // The curve finds its target by the child name "Body" and writes an absolute height, so the
    // resting value 1 has to match the local y that BuildCrowd gives the body; otherwise the fan
    // would jump when the clip starts. With amplitude 0.3 over 0.5 s the body goes from 1 to 1.3
    // at 0.25 s and is back at 1 at 0.5 s. Equal first and last keys keep the loop seamless.
    auto clip = std::make_shared<Engine::AnimationClip>(name);
    clip->AddCurve("Body", AnimatedProperty::LocalPositionY,
                   AnimationCurve({{0.f, 1.f, 0.f, 0.f}, {seconds * 0.5f, 1.f + amplitude, 0.f, 0.f}, {seconds, 1.f, 0.f, 0.f}}));
    clip->SetLength(seconds);
    clip->SetLoop(true);
    return clip;
}

// The clips are static, so they are built on the first call and shared by the whole crowd, while
// the states and transitions are added to each fan's own animator.
void AddCrowdStates(Engine::Animator& animator) {
    static const Engine::ClipRef idle = Bob("Idle", 0.05f, 1.6f);
    static const Engine::ClipRef react[] = {Bob("Reaction0", 0.3f, 0.5f), Bob("Reaction1", 0.5f, 0.7f), Bob("Reaction2", 0.2f, 0.3f)};
    static const Engine::ClipRef cheer = Bob("Celebrate", 0.8f, 0.45f);
    animator.AddState("Idle", idle);
    animator.AddState("Celebrate", cheer);
    animator.SetDefaultState("Idle");
    using Mode = Engine::AnimatorConditionMode;
    animator.AddTransition({"", "Celebrate", {{Mode::If, "celebrate", 0.f}}, false, 1.f, 0.f, false, 0});
    // The loop count has to match the size of `react`. A reaction is entered from Idle when
    // "reaction" is set and "reactionIndex" equals its number, and is left when "reaction" clears.
    // Changing the index in mid-reaction therefore does nothing until the fan has passed through
    // Idle again.
    for (int i = 0; i < 3; ++i) {
        const std::string state = "Reaction" + std::to_string(i);
        animator.AddState(state, react[i]);
        animator.AddTransition({"Idle", state, {{Mode::If, "reaction", 0.f}, {Mode::Equals, "reactionIndex", static_cast<float>(i)}}});
        animator.AddTransition({state, "Idle", {{Mode::IfNot, "reaction", 0.f}}});
    }
    animator.AddTransition({"Celebrate", "Idle", {{Mode::IfNot, "celebrate", 0.f}}});
}

// The CrowdLayer component sits on the parent object and is handed the child "Crowd" that holds
// the fans, so switching that child off leaves the component's own object active.
void BuildCrowd() {
    Engine::GameObject* layer = Engine::GameObject::Create("CrowdLayer");
    Engine::GameObject* crowd = Engine::GameObject::Create("Crowd", &layer->transform());
    std::vector<Engine::Animator*> animators;
    const Engine::Color shirts[] = {{0.85f, 0.25f, 0.25f, 1.f}, {0.25f, 0.45f, 0.85f, 1.f}, {0.95f, 0.8f, 0.2f, 1.f},
                                    {0.3f, 0.7f, 0.35f, 1.f}};
    for (int i = 0; i < CROWD_SIZE; ++i) {
        // An arc behind the fence on the far side of the object, facing the cameras: the main camera comes
        // down low on the near side for the object's introduction and the impact, where spectators would
        // stand in the foreground of the view.
        const float angle = (50.f + 80.f * static_cast<float>(i) / (CROWD_SIZE - 1)) * Engine::Mathf::Deg2Rad;
        Engine::GameObject* fan = Engine::GameObject::Create("Fan" + std::to_string(i), &crowd->transform());
        fan->transform().SetLocalPosition({std::cos(angle) * CROWD_RADIUS, 0.f, std::sin(angle) * CROWD_RADIUS});
        // The body is a child of the fan so that the bob moves it while the fan keeps its place on
        // the arc. Shirt colours repeat after four fans, so fan 13 wears shirts[1].
        MeshObject("Body", &fan->transform(), {Engine::PrimitiveType::Capsule, {0.6f, 1.8f, 0.6f}, 12}, shirts[i % 4],
                   {0.f, 1.f, 0.f});
        auto* animator = fan->AddComponent<Engine::Animator>();
        AddCrowdStates(*animator);
        animators.push_back(animator);
    }
    layer->AddComponent<CrowdLayer>()->Configure(crowd, animators, CROWD_FROM_HEIGHT_LEVEL);
}

void BuildClouds() {
    Engine::GameObject* clouds = Engine::GameObject::Create("Clouds");
    const Vector3 puffs[] = {{-9.f, CLOUD_HEIGHT, 6.f}, {7.f, CLOUD_HEIGHT + 1.f, 8.f}, {12.f, CLOUD_HEIGHT - 1.f, -2.f},
                             {-14.f, CLOUD_HEIGHT + 2.f, -6.f}, {2.f, CLOUD_HEIGHT + 3.f, 14.f}};
    int i = 0;
    for (const Vector3& at : puffs) {
        Engine::GameObject* puff = MeshObject("Cloud" + std::to_string(i++), &clouds->transform(),
                                              {Engine::PrimitiveType::Sphere, {6.f, 6.f, 6.f}, 16}, {1.f, 1.f, 1.f, 0.7f}, at);
        // Flattens the 6-unit sphere to roughly 6 x 2.1 x 4.2, wide and shallow like a cloud.
        puff->transform().SetLocalScale({1.f, 0.35f, 0.7f});
        auto* renderer = puff->GetComponent<Engine::MeshRenderer>();
        renderer->SetUnlit(true);
        puff->AddComponent<CloudController>()->Configure(renderer, CLOUD_MIN_ALPHA, CLOUD_MIN_HEIGHT);
    }
}

/// The sun turns once per cycle under the day/night animator.
void BuildDayNight(Engine::World& world) {
    Engine::GameObject* sun = nullptr;
    // There is no early exit, so with several lit roots the last one becomes the sun. The search
    // finishes before the cycle object is created and the sun reparented, because both steps
    // change the set of roots.
    for (Engine::GameObject* root : world.rootObjects())
        if (!root->IsPendingDestroy() && root->GetComponent<Engine::Light>() != nullptr) sun = root;
    Engine::GameObject* cycle = Engine::GameObject::Create("DayNightCycle");
    auto* animator = cycle->AddComponent<Engine::Animator>();
    auto clip = std::make_shared<Engine::AnimationClip>(DayNightCycle::CYCLE_STATE);
    if (sun != nullptr) {
        // Read before reparenting, so the turn starts from the angle the scene was lit at.
        const float tilt = sun->transform().eulerAngles().x;
        sun->transform().SetParent(&cycle->transform(), true);
        // The path is the sun's name, which works because the sun has just become a direct child
        // of the animated object; renaming it later would break the link. The end value is a full
        // turn past the start, for example 50 to 410 degrees, so the loop restarts in the same
        // direction without a visible jump.
        clip->AddCurve(sun->name(), AnimatedProperty::LocalRotationX,
                       AnimationCurve::Linear(0.f, tilt, DayNightCycle::CYCLE_CLIP_SECONDS, tilt + 360.f));
    } else {
        Warn("no light to turn");
    }
    // Length, loop and state are set with or without a sun, so DayNightCycle gets a running
    // animator even when there is no light to turn.
    clip->SetLength(DayNightCycle::CYCLE_CLIP_SECONDS);
    clip->SetLoop(true);
    animator->AddState(DayNightCycle::CYCLE_STATE, clip);
    animator->SetDefaultState(DayNightCycle::CYCLE_STATE);
    cycle->AddComponent<DayNightCycle>()->SetAnimator(animator);
}

void BuildSpeedLines(Engine::GameObject& camera, CameraController& controller) {
    Engine::GameObject* lines = Engine::GameObject::Create("SpeedLines", &camera.transform());
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 45.f * Engine::Mathf::Deg2Rad;
        Engine::GameObject* line = MeshObject("Line" + std::to_string(i), &lines->transform(),
                                              {Engine::PrimitiveType::Box, {0.02f, 0.6f, 0.02f}, 4}, {1.f, 1.f, 1.f, 0.5f},
                                              {std::cos(a) * 1.1f, std::sin(a) * 1.9f, 3.f});
        line->GetComponent<Engine::MeshRenderer>()->SetUnlit(true);
    }
    // Starts hidden; the controller receives the group as its motion effect.
    lines->SetActive(false);
    controller.SetMotionVFX(lines);
}

// Registers a builder under the effect's resource path; the stars are made under the root passed
// to it, when it is run, and not at this point. Ten steps of 36 degrees give a full ring of radius
// 0.8 at height 1.
void RegisterSwapEffect() {
    Engine::Resources::Register(DROPPABLE_SWAP_VFX, [](Engine::GameObject& root) {
        for (int i = 0; i < 10; ++i) {
            const float a = static_cast<float>(i) * 36.f * Engine::Mathf::Deg2Rad;
            Engine::GameObject* star = MeshObject("Star" + std::to_string(i), &root.transform(),
                                                  {Engine::PrimitiveType::Sphere, {0.3f, 0.3f, 0.3f}, 8},
                                                  {0.7f, 0.5f, 1.f, 0.85f}, {std::cos(a) * 0.8f, 1.f, std::sin(a) * 0.8f});
            star->GetComponent<Engine::MeshRenderer>()->SetUnlit(true);
        }
    });
}

}  // namespace

// Without a current world it returns silently and builds nothing, not even the parts that need no
// camera.
void BuildStaging(Engine::GameObject& world) {
    Engine::World* current = Engine::World::Current();
    if (current == nullptr) return;
    Engine::GameObject* mainCamera = nullptr;
    std::vector<Engine::Camera*> replayCameras;
    for (Engine::GameObject* root : current->rootObjects()) {
        // Objects already marked for destruction may still be listed as roots; equipping them
        // would lose the staging along with them.
        if (root->IsPendingDestroy()) continue;
        auto* camera = root->GetComponent<Engine::Camera>();
        if (camera == nullptr) continue;
        // The tag is tested before the name, so a camera tagged as main is not also used for
        // replays. If several carry the tag, the last one found wins.
        if (root->CompareTag("MainCamera")) {
            mainCamera = root;
        } else if (root->name().rfind("ReplayCamera", 0) == 0) {
            replayCameras.push_back(camera);
        }
    }
    if (mainCamera != nullptr) {
        auto* controller = mainCamera->AddComponent<CameraController>();
        mainCamera->AddComponent<ImpactFeel>();  // after the controller: its LateUpdate sees the staged place
        BuildSpeedLines(*mainCamera, *controller);
    } else {
        Warn("no main camera");
    }

    Engine::GameObject* staging = Engine::GameObject::Create("Staging", &world.transform());
    auto* replay = staging->AddComponent<ActionReplay>();
    // The list may be empty; the replay component is created regardless, because the record
    // trigger below needs it.
    replay->SetCameras(replayCameras);
    if (Engine::Transform* trigger = world.transform().Find("RecordTrigger")) {
        trigger->gameObject().AddComponent<RecordTrigger>()->SetActionReplay(replay);
    } else {
        Warn("no record trigger");
    }
    // Registered before UpgradeVFX is configured with the same path.
    RegisterSwapEffect();
    // The `true` extends the search to inactive children, so a container that is still switched
    // off is found too.
    if (auto* container = world.GetComponentInChildren<DroppableContainer>(true)) {
        staging->AddComponent<UpgradeVFX>()->Configure(DROPPABLE_SWAP_VFX, &container->transform());
    } else {
        Warn("no droppable container");
    }
    BuildCrowd();
    BuildClouds();
    // Takes the sun off the root list by reparenting it, so a later search of the roots would no
    // longer find the light.
    BuildDayNight(*current);
}

}  // namespace GameScreens
