#pragma once
// A human-sized ragdoll of 11 capsules and 10 character joints, built as a scene tree (hips at the root,
// limbs below their parents) like the game's ragdoll template, and a breakable block of 20 box pieces.
// Shared by the physics tests and the physics benchmark.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"

namespace BonkTest {

/// One limb: where it is (relative to the hips), its capsule, and its joint to the parent limb.
struct RagdollLimb {
    const char* name;
    int parent;  // index of the parent limb, -1 for the hips
    Engine::Vector3 position;
    float radius;
    float height;
    int direction;
    float mass;
    Engine::Vector3 anchor;     // joint point in the limb's local space
    Engine::Vector3 axis;       // twist axis
    Engine::Vector3 swingAxis;  // first swing axis
    float lowTwist, highTwist, swing1, swing2;  // degrees
};

inline const std::vector<RagdollLimb>& RagdollLimbs() {
    using Engine::Vector3;
    const Vector3 X{1, 0, 0}, Y{0, 1, 0};
    static const std::vector<RagdollLimb> limbs = {
        {"Hips", -1, {0.f, 0.f, 0.f}, 0.15f, 0.40f, 0, 3.0f, {}, X, Y, 0, 0, 0, 0},
        {"Chest", 0, {0.f, 0.35f, 0.f}, 0.15f, 0.50f, 0, 3.0f, {0.f, -0.175f, 0.f}, Y, X, -15, 15, 30, 20},
        {"Head", 1, {0.f, 0.80f, 0.f}, 0.12f, 0.30f, 1, 1.0f, {0.f, -0.15f, 0.f}, Y, X, -40, 40, 30, 30},
        {"UpperArmL", 1, {-0.45f, 0.45f, 0.f}, 0.07f, 0.35f, 0, 1.0f, {0.175f, 0.f, 0.f}, X, Y, -30, 30, 60, 60},
        {"ForearmL", 3, {-0.82f, 0.45f, 0.f}, 0.06f, 0.35f, 0, 0.7f, {0.185f, 0.f, 0.f}, X, Y, -20, 20, 70, 10},
        {"UpperArmR", 1, {0.45f, 0.45f, 0.f}, 0.07f, 0.35f, 0, 1.0f, {-0.175f, 0.f, 0.f}, X, Y, -30, 30, 60, 60},
        {"ForearmR", 5, {0.82f, 0.45f, 0.f}, 0.06f, 0.35f, 0, 0.7f, {-0.185f, 0.f, 0.f}, X, Y, -20, 20, 70, 10},
        {"ThighL", 0, {-0.10f, -0.35f, 0.f}, 0.08f, 0.45f, 1, 1.5f, {0.f, 0.225f, 0.f}, Y, X, -20, 20, 60, 30},
        {"ShinL", 7, {-0.10f, -0.85f, 0.f}, 0.07f, 0.45f, 1, 1.0f, {0.f, 0.25f, 0.f}, Y, X, -10, 10, 80, 5},
        {"ThighR", 0, {0.10f, -0.35f, 0.f}, 0.08f, 0.45f, 1, 1.5f, {0.f, 0.225f, 0.f}, Y, X, -20, 20, 60, 30},
        {"ShinR", 9, {0.10f, -0.85f, 0.f}, 0.07f, 0.45f, 1, 1.0f, {0.f, 0.25f, 0.f}, Y, X, -10, 10, 80, 5},
    };
    return limbs;
}

/// The built ragdoll: limb objects in RagdollLimbs() order, and the joint of every limb but the hips.
struct Ragdoll {
    std::vector<Engine::GameObject*> limbs;
    std::vector<Engine::CharacterJoint*> joints;  // joints[i - 1] belongs to limbs[i]
};

/// Builds the ragdoll with its hips at `hips` (world), upright, at rest.
inline Ragdoll BuildRagdoll(Engine::Vector3 hips) {
    Ragdoll doll;
    const auto& limbs = RagdollLimbs();
    for (const RagdollLimb& limb : limbs) {
        Engine::Transform* parent = limb.parent < 0 ? nullptr : &doll.limbs[size_t(limb.parent)]->transform();
        Engine::GameObject* o = Engine::GameObject::Create(limb.name, parent);
        o->transform().SetPosition(hips + limb.position);
        auto* capsule = o->AddComponent<Engine::CapsuleCollider>();
        capsule->SetRadius(limb.radius);
        capsule->SetHeight(limb.height);
        capsule->SetDirection(limb.direction);
        auto* body = o->AddComponent<Engine::Rigidbody>();
        body->SetMass(limb.mass);
        if (limb.parent >= 0) {
            auto* joint = o->AddComponent<Engine::CharacterJoint>();
            joint->SetConnectedBody(doll.limbs[size_t(limb.parent)]->GetComponent<Engine::Rigidbody>());
            joint->SetAnchor(limb.anchor);
            joint->SetAxis(limb.axis);
            joint->SetSwingAxis(limb.swingAxis);
            joint->SetTwistLimits(limb.lowTwist, limb.highTwist);
            joint->SetSwingLimits(limb.swing1, limb.swing2);
            doll.joints.push_back(joint);
        }
        doll.limbs.push_back(o);
    }
    return doll;
}

/// A 5 × 4 wall of 20 dynamic boxes (0.5 m cubes) standing on the floor, centred on `base` (floor level).
inline std::vector<Engine::GameObject*> BuildPieces(Engine::Vector3 base) {
    std::vector<Engine::GameObject*> pieces;
    Engine::GameObject* root = Engine::GameObject::Create("Smashable");
    root->transform().SetPosition(base);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            Engine::GameObject* piece = Engine::GameObject::Create("Piece" + std::to_string(row * 5 + col), &root->transform());
            piece->transform().SetLocalPosition({(float(col) - 2.f) * 0.5f, 0.25f + float(row) * 0.5f, 0.f});
            piece->AddComponent<Engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
            piece->AddComponent<Engine::Rigidbody>()->SetMass(2.f);
            pieces.push_back(piece);
        }
    }
    return pieces;
}

}  // namespace BonkTest
