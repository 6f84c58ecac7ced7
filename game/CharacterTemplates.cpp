// The character templates (one per droppable row): a figure of capsules and boxes on a kinematic capsule
// body, its animations for every size, and its ragdoll template of capsules and joints.
//
// Clips (per size, names from Character::AnimationsForSize): the idle loop; the drop — crouch, jump, dive —
// whose release point calls "DropCharacter"; the elbow drop — jump and turn — released by the animation
// player when it finishes. Heavier sizes jump lower and slower. The root's height track is the jump: the
// root stands at the feet, so the clips work for every proportion.
#include <memory>
#include <string>
#include <vector>

#include "core/ui/UIAnimator.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/animation/Animator.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameContentParts.h"
#include "gameplay/Character.h"
#include "gameplay/Floop.h"

namespace GameContent {

namespace {

using Engine::AnimatedProperty;
using Engine::AnimationCurve;
using Engine::PrimitiveType;
using Engine::Vector3;

// Used by both BuildFigure and BuildRagdoll, so the ragdoll's hips start at the height of the
// figure's hips. Changing it also moves the figure's feet off the root (see the foot box in
// BuildFigure).
constexpr float HIPS_HEIGHT = 0.95f;  // metres above the feet at scale 1
constexpr float BODY_MASS = 5.f;
// Clip sets are built and registered for sizes 0 to 3. A row's size has to lie in that range, or
// its default idle state is never added to the animator.
constexpr int SIZES = 4;

// Builds a curve from (time, value) pairs. Times must strictly increase, because each slope
// divides by the gap between neighbours. The idle sway 0, 3, 0 at seconds 0, 1, 2 gives its middle
// key slope 3 going in and -3 going out; the outer side of the first and last key gets 0.
AnimationCurve Keys(const std::vector<std::pair<float, float>>& keys) {
    std::vector<Engine::Keyframe> frames;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Straight segments between the keys: slopes from the neighbours, so the motion has no overshoot.
        const float slopeIn = i > 0 ? (keys[i].second - keys[i - 1].second) / (keys[i].first - keys[i - 1].first) : 0.f;
        const float slopeOut =
            i + 1 < keys.size() ? (keys[i + 1].second - keys[i].second) / (keys[i + 1].first - keys[i].first) : 0.f;
        frames.push_back({keys[i].first, keys[i].second, slopeIn, slopeOut});
    }
    return AnimationCurve(std::move(frames));
}

struct SizeClips {
    Engine::ClipRef idle, drop, elbow;
};

// Tracks are addressed by object path below the animated root: "" is the root itself, the others
// are the pivots BuildFigure creates. Renaming a pivot there means changing the paths here.
SizeClips MakeClips(int size) {
    const Character::AnimationSet names = Character::AnimationsForSize(size);
    // Stretches every key time, the event and the length of the drop and elbow clips together;
    // idle keeps its 2 seconds. Size 3 gives 1.45, so its drop lasts 1.305 s and releases at 1.015
    // s.
    const float d = 1.f + 0.15f * static_cast<float>(size);  // heavier: slower
    // Scales only the heights above the ground, not the 0.12 crouch. Size 3 gives 0.64, so the
    // drop peaks at 0.64 and the elbow drop at 0.832.
    const float h = 1.f - 0.12f * static_cast<float>(size);  // heavier: lower

    auto idle = std::make_shared<Engine::AnimationClip>(names.idle);
    idle->SetLoop(true);
    // Idle keys the root height too, at a constant 0, since the other two clips move that same
    // property and end with the root in the air.
    idle->AddCurve("", AnimatedProperty::LocalPositionY, AnimationCurve::Constant(0.f, 2.f, 0.f));
    // First and last keys are equal in each idle track, so the loop closes without a jump.
    idle->AddCurve("Figure", AnimatedProperty::LocalRotationX, Keys({{0.f, 0.f}, {1.f, 3.f}, {2.f, 0.f}}));
    idle->AddCurve("Figure/ArmL", AnimatedProperty::LocalRotationZ, Keys({{0.f, -8.f}, {1.f, 8.f}, {2.f, -8.f}}));
    idle->AddCurve("Figure/ArmR", AnimatedProperty::LocalRotationZ, Keys({{0.f, 8.f}, {1.f, -8.f}, {2.f, 8.f}}));
    idle->SetLength(2.f);

    auto drop = std::make_shared<Engine::AnimationClip>(names.drop);
    // Crouch to -0.12, rise to the peak at 0.6d, then sink to 0.8h. At the release, a third of the
    // way down that last segment, the root is at about 0.93h.
    drop->AddCurve("", AnimatedProperty::LocalPositionY,
                   Keys({{0.f, 0.f}, {0.25f * d, -0.12f}, {0.6f * d, 1.f * h}, {0.9f * d, 0.8f * h}}));
    drop->AddCurve("Figure", AnimatedProperty::LocalRotationX, Keys({{0.f, 0.f}, {0.25f * d, 10.f}, {0.9f * d, 170.f}}));
    // The arms turn with opposite signs because they hang on opposite sides; 170 degrees swings
    // them from hanging down to nearly overhead.
    drop->AddCurve("Figure/ArmL", AnimatedProperty::LocalRotationZ, Keys({{0.f, 0.f}, {0.25f * d, -20.f}, {0.5f * d, -170.f}}));
    drop->AddCurve("Figure/ArmR", AnimatedProperty::LocalRotationZ, Keys({{0.f, 0.f}, {0.25f * d, 20.f}, {0.5f * d, 170.f}}));
    drop->AddCurve("Figure/LegL", AnimatedProperty::LocalRotationX, Keys({{0.f, 0.f}, {0.25f * d, 30.f}, {0.5f * d, 0.f}}));
    drop->AddCurve("Figure/LegR", AnimatedProperty::LocalRotationX, Keys({{0.f, 0.f}, {0.25f * d, 30.f}, {0.5f * d, 0.f}}));
    // The clip still has 0.2d to run after this event; that is the rest which BuildCharacter tells
    // the player not to resume.
    drop->AddEvent(0.7f * d, Character::DROP_EVENT);  // the release point, just past the top of the jump
    drop->SetLength(0.9f * d);

    auto elbow = std::make_shared<Engine::AnimationClip>(names.elbow);
    elbow->AddCurve("", AnimatedProperty::LocalPositionY, Keys({{0.f, 0.f}, {0.5f * d, 1.3f * h}, {1.f * d, 1.f * h}}));
    elbow->AddCurve("Figure", AnimatedProperty::LocalRotationZ, Keys({{0.f, 0.f}, {1.f * d, 90.f}}));
    elbow->AddCurve("Figure/ArmR", AnimatedProperty::LocalRotationZ, Keys({{0.f, 0.f}, {0.5f * d, 120.f}, {1.f * d, 100.f}}));
    elbow->SetLength(1.f * d);
    return {idle, drop, elbow};
}

// Built on the first call and kept for the life of the program, so all characters are given the
// same clips. Entries are pushed in size order, which makes the index the size.
const std::vector<SizeClips>& AllClips() {
    static const std::vector<SizeClips> clips = [] {
        std::vector<SizeClips> out;
        for (int size = 0; size < SIZES; ++size) out.push_back(MakeClips(size));
        return out;
    }();
    return clips;
}

/// The visible figure: origin at the hips, limbs hanging from pivots the clips turn.
Engine::GameObject* BuildFigure(Engine::Transform& parent, const DroppableRow& row) {
    const float s = row.scale;
    Engine::GameObject* figure = Engine::GameObject::Create("Figure", &parent);
    // The hips are lifted above the root so that the root stays at the feet, where the clips'
    // height track expects it.
    figure->transform().SetLocalPosition({0.f, HIPS_HEIGHT * s, 0.f});
    Engine::Transform& f = figure->transform();
    AddMesh(f, "Pelvis", {PrimitiveType::Box, Vector3{0.36f, 0.2f, 0.22f} * s, row.suit, {}, {}});
    AddMesh(f, "Torso", {PrimitiveType::Capsule, Vector3{0.42f, 0.72f, 0.42f} * s, row.suit, Vector3{0.f, 0.38f, 0.f} * s, {}});
    AddMesh(f, "Belt", {PrimitiveType::Box, Vector3{0.44f, 0.08f, 0.3f} * s, row.accent, Vector3{0.f, 0.1f, 0.f} * s, {}});
    AddMesh(f, "Head", {PrimitiveType::Sphere, Vector3{0.3f, 0.3f, 0.3f} * s, row.skin, Vector3{0.f, 0.88f, 0.f} * s, {}});
    AddMesh(f, "Hair", {PrimitiveType::Box, Vector3{0.3f, 0.08f, 0.3f} * s, row.accent, Vector3{0.f, 1.02f, 0.f} * s, {}});
    for (int side = -1; side <= 1; side += 2) {
        const char* sideName = side < 0 ? "L" : "R";
        // An empty pivot at the shoulder: the meshes hang below it, so turning the pivot swings
        // the whole arm. The name must match the "Figure/ArmL" and "Figure/ArmR" tracks.
        Engine::GameObject* arm = Engine::GameObject::Create(std::string("Arm") + sideName, &f);
        arm->transform().SetLocalPosition(Vector3{0.28f * static_cast<float>(side), 0.62f, 0.f} * s);
        AddMesh(arm->transform(), "Upper", {PrimitiveType::Capsule, Vector3{0.13f, 0.62f, 0.13f} * s, row.suit,
                                             Vector3{0.f, -0.28f, 0.f} * s, {}});
        AddMesh(arm->transform(), "Hand", {PrimitiveType::Sphere, Vector3{0.13f, 0.13f, 0.13f} * s, row.skin,
                                            Vector3{0.f, -0.62f, 0.f} * s, {}});
        Engine::GameObject* leg = Engine::GameObject::Create(std::string("Leg") + sideName, &f);
        leg->transform().SetLocalPosition(Vector3{0.11f * static_cast<float>(side), -0.05f, 0.f} * s);
        AddMesh(leg->transform(), "Thigh", {PrimitiveType::Capsule, Vector3{0.17f, 0.86f, 0.17f} * s, row.suit,
                                             Vector3{0.f, -0.42f, 0.f} * s, {}});
        // Puts the sole level with the root: 0.95 hips - 0.05 leg pivot - 0.86 offset - 0.04 half
        // the box height = 0, at any scale.
        AddMesh(leg->transform(), "Foot", {PrimitiveType::Box, Vector3{0.15f, 0.08f, 0.28f} * s, row.accent,
                                            Vector3{0.f, -0.86f, -0.05f} * s, {}});
    }
    return figure;
}

void BuildCharacter(Engine::GameObject& root, const DroppableRow& row) {
    const float s = row.scale;
    auto* body = root.AddComponent<Engine::Rigidbody>();
    body->SetMass(BODY_MASS);
    // Kinematic, so gravity and contacts do not fight the clips that move the root.
    body->SetIsKinematic(true);
    auto* capsule = root.AddComponent<Engine::CapsuleCollider>();
    capsule->SetRadius(0.3f * s);
    capsule->SetHeight(1.8f * s);
    // Half the height, so the capsule's bottom rests at the root.
    capsule->SetCenter({0.f, 0.9f * s, 0.f});
    Engine::GameObject* figure = BuildFigure(root.transform(), row);

    auto* animator = root.AddComponent<Engine::Animator>();
    std::vector<std::string> states;
    // Each character gets the states of every size, twelve in all, not just its own; row.size only
    // picks the default idle below.
    for (int size = 0; size < SIZES; ++size) {
        const Character::AnimationSet names = Character::AnimationsForSize(size);
        const SizeClips& clips = AllClips()[static_cast<size_t>(size)];
        animator->AddState(names.idle, clips.idle);
        animator->AddState(names.drop, clips.drop);
        animator->AddState(names.elbow, clips.elbow);
        states.insert(states.end(), {names.idle, names.drop, names.elbow});
    }
    animator->SetDefaultState(Character::AnimationsForSize(row.size).idle);
    auto* player = root.AddComponent<ZDCore::UIAnimator>(states);
    // Switched back on after a drop the player starts the idle state, not the rest of the drop.
    player->SetContinueAnimationOnEnable(false);
    // The character receives the ragdoll's resource path, the same one RegisterCharacterTemplates
    // registers BuildRagdoll under.
    root.AddComponent<Character>()->SetParts(player, body, figure, row.RagdollPath());
}

// ---- the ragdoll ----

/// One limb: parent limb, position relative to the hips, capsule, mass, joint (as the physics ragdoll).
struct Limb {
    const char* name;
    // Index into Limbs(), or -1 for the hips, which have no joint.
    int parent;
    Vector3 position;
    float radius, height;
    // The capsule's long axis: 0 is X (hips, chest, arms), 1 is Y (head, legs).
    int direction;
    float mass;
    // The anchor is in the limb's own space and points back towards its parent. ThighL sits at y
    // -0.35 with anchor 0.225, so its joint lies 0.125 below the hips' centre.
    Vector3 anchor, axis, swingAxis;
    float lowTwist, highTwist, swing1, swing2;
    bool skin;  // drawn in skin colour
};

// A parent must come before its children, and the hips must be first. Parents are plain indices (3
// and 5 the upper arms, 7 and 9 the thighs), so inserting or reordering rows means renumbering
// them.
const std::vector<Limb>& Limbs() {
    const Vector3 X{1, 0, 0}, Y{0, 1, 0};
    static const std::vector<Limb> limbs = {
        {"Hips", -1, {0.f, 0.f, 0.f}, 0.15f, 0.40f, 0, 3.0f, {}, X, Y, 0, 0, 0, 0, false},
        {"Chest", 0, {0.f, 0.35f, 0.f}, 0.15f, 0.50f, 0, 3.0f, {0.f, -0.175f, 0.f}, Y, X, -15, 15, 30, 20, false},
        {"Head", 1, {0.f, 0.80f, 0.f}, 0.12f, 0.30f, 1, 1.0f, {0.f, -0.15f, 0.f}, Y, X, -40, 40, 30, 30, true},
        {"UpperArmL", 1, {-0.45f, 0.45f, 0.f}, 0.07f, 0.35f, 0, 1.0f, {0.175f, 0.f, 0.f}, X, Y, -30, 30, 60, 60, false},
        {"ForearmL", 3, {-0.82f, 0.45f, 0.f}, 0.06f, 0.35f, 0, 0.7f, {0.185f, 0.f, 0.f}, X, Y, -20, 20, 70, 10, true},
        {"UpperArmR", 1, {0.45f, 0.45f, 0.f}, 0.07f, 0.35f, 0, 1.0f, {-0.175f, 0.f, 0.f}, X, Y, -30, 30, 60, 60, false},
        {"ForearmR", 5, {0.82f, 0.45f, 0.f}, 0.06f, 0.35f, 0, 0.7f, {-0.185f, 0.f, 0.f}, X, Y, -20, 20, 70, 10, true},
        {"ThighL", 0, {-0.10f, -0.35f, 0.f}, 0.08f, 0.45f, 1, 1.5f, {0.f, 0.225f, 0.f}, Y, X, -20, 20, 60, 30, false},
        {"ShinL", 7, {-0.10f, -0.85f, 0.f}, 0.07f, 0.45f, 1, 1.0f, {0.f, 0.25f, 0.f}, Y, X, -10, 10, 80, 5, false},
        {"ThighR", 0, {0.10f, -0.35f, 0.f}, 0.08f, 0.45f, 1, 1.5f, {0.f, 0.225f, 0.f}, Y, X, -20, 20, 60, 30, false},
        {"ShinR", 9, {0.10f, -0.85f, 0.f}, 0.07f, 0.45f, 1, 1.0f, {0.f, 0.25f, 0.f}, Y, X, -10, 10, 80, 5, false},
    };
    return limbs;
}

void BuildRagdoll(Engine::GameObject& root, const DroppableRow& row) {
    const float s = row.scale;
    const Vector3 hipsAt{0.f, HIPS_HEIGHT * s, 0.f};
    std::vector<Engine::GameObject*> made;
    for (const Limb& limb : Limbs()) {
        Engine::Transform& parent = limb.parent < 0 ? root.transform() : made[static_cast<size_t>(limb.parent)]->transform();
        Engine::GameObject* o = Engine::GameObject::Create(limb.name, &parent);
        // Limb positions are relative to the hips; children are placed relative to their parent limb.
        const Vector3 parentAt = limb.parent < 0 ? Vector3{} : Limbs()[static_cast<size_t>(limb.parent)].position;
        // For ShinL, -0.85 less the thigh's -0.35 leaves 0.5 below the thigh, times the scale.
        o->transform().SetLocalPosition(limb.parent < 0 ? hipsAt : (limb.position - parentAt) * s);
        auto* capsule = o->AddComponent<Engine::CapsuleCollider>();
        capsule->SetRadius(limb.radius * s);
        capsule->SetHeight(limb.height * s);
        capsule->SetDirection(limb.direction);
        // The capsule mesh stands along Y, so limbs lying along X turn it by 90 degrees to match
        // their collider.
        const Engine::Vector3 euler = limb.direction == 0 ? Vector3{0.f, 0.f, 90.f} : Vector3{};
        AddMesh(o->transform(), "Mesh", {PrimitiveType::Capsule, Vector3{limb.radius * 2.f, limb.height, limb.radius * 2.f} * s,
                                          limb.skin ? row.skin : row.suit, {}, euler});
        auto* body = o->AddComponent<Engine::Rigidbody>();
        body->SetMass(limb.mass);
        if (limb.parent >= 0) {
            auto* joint = o->AddComponent<Engine::CharacterJoint>();
            joint->SetConnectedBody(made[static_cast<size_t>(limb.parent)]->GetComponent<Engine::Rigidbody>());
            // Only lengths take the scale; axes, angle limits and masses are the same for every
            // row.
            joint->SetAnchor(limb.anchor * s);
            joint->SetAxis(limb.axis);
            joint->SetSwingAxis(limb.swingAxis);
            joint->SetTwistLimits(limb.lowTwist, limb.highTwist);
            joint->SetSwingLimits(limb.swing1, limb.swing2);
        }
        // Pushed for every limb, jointed or not, so that made[i] stays the object of Limbs()[i].
        made.push_back(o);
    }
    root.AddComponent<Floop>()->SetHips(made.front()->GetComponent<Engine::Rigidbody>());
}

}  // namespace

// The builders capture each row by reference, so the rows must stay alive and in place for as long
// as a template can be built.
void RegisterCharacterTemplates() {
    for (const DroppableRow& row : DroppableRows()) {
        Engine::Resources::Register(row.TemplatePath(), [&row](Engine::GameObject& root) { BuildCharacter(root, row); });
        Engine::Resources::Register(row.RagdollPath(), [&row](Engine::GameObject& root) { BuildRagdoll(root, row); });
    }
}

}  // namespace GameContent
