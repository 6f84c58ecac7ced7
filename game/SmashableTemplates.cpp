// The smashable templates, one per row: a dynamic body with one box collider per block, three looks by
// health ("Intact", "Broken1", "Broken2", switched by the look clips), the shattered set of box pieces
// (switched off until the object shatters), and the anchor of the hit effect on top.
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "core/ui/UIAnimator.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameContent.h"
#include "game/GameContentParts.h"
#include "gameplay/Smashable.h"
#include "gameplay/SmashablePiece.h"

namespace GameContent {

namespace {

using Engine::Vector3;

constexpr float OBJECT_MASS = 100.f;
constexpr float PIECE_MASS = 2.f;
constexpr float EXPLOSION_FORCE = 35.f;  // N·s per metre from the origin: a 2 kg corner piece leaves at ~8 m/s
constexpr float PIECE_GAP = 0.96f;  // pieces slightly smaller than their cell, so neighbours do not start in contact
// The index is the damage level, 0 to 2. LookClip, BuildSmashable and the animator states all rely
// on this order.
constexpr std::array<const char*, 3> LOOKS = {Smashable::INTACT, Smashable::BROKEN1, Smashable::BROKEN2};

/// A look clip: `shown` on, the other two off.
Engine::ClipRef LookClip(int shown) {
    auto clip = std::make_shared<Engine::AnimationClip>(LOOKS[static_cast<size_t>(shown)]);
    for (int i = 0; i < static_cast<int>(LOOKS.size()); ++i) {
        // Each clip sets the active flag of all three looks, so playing it also switches off
        // whichever look was on before. The curves find the looks by these names, which
        // BuildSmashable gives to the child objects.
        clip->AddCurve(LOOKS[static_cast<size_t>(i)], Engine::AnimatedProperty::Active,
                       Engine::AnimationCurve::Constant(0.f, 0.05f, i == shown ? 1.f : 0.f));
    }
    return clip;
}

// Built on the first call and then shared by every smashable; the clips do not depend on the row.
const std::array<Engine::ClipRef, 3>& LookClips() {
    static const std::array<Engine::ClipRef, 3> clips = {LookClip(0), LookClip(1), LookClip(2)};
    return clips;
}

/// A repeatable small offset for part `index` of a damaged look (no randomness: every copy looks the same).
Vector3 Wobble(int index, float amount) {
    // Starts at 1 because index 0 would otherwise give no x or y offset. The y value is never
    // positive, so shifted parts sink rather than rise. Index 0 with amount 0.03 gives about
    // (0.026, -0.029, -0.004).
    const float k = static_cast<float>(index) + 1.f;
    return {std::sin(k * 2.1f) * amount, -std::fabs(std::sin(k * 1.3f)) * amount, std::cos(k * 1.7f) * amount};
}

/// The whole look, darker and more shaken the higher `damage` (0, 1, 2), with cracks for 1 and 2.
void BuildLook(Engine::Transform& parent, const SmashableRow& row, int damage) {
    std::vector<MeshPart> parts = row.look;
    // A row without its own look is drawn as its collider blocks.
    if (parts.empty()) {
        for (const SmashableBlock& b : row.blocks) parts.push_back({Engine::PrimitiveType::Box, b.size, b.color, b.center, {}});
    }
    // Gives 1, 0.83 and 0.66 for damage 0, 1 and 2.
    const float shade = 1.f - 0.17f * static_cast<float>(damage);
    for (size_t i = 0; i < parts.size(); ++i) {
        MeshPart part = parts[i];
        part.color = Shade(part.color, shade);
        if (damage > 0) {
            // Shifts by up to 3 cm per axis at damage 1 and 6 cm at damage 2; the tilt below
            // reaches 4 and 8 degrees. The index offset of 7 there keeps a part's tilt from
            // following the pattern of its shift.
            part.position += Wobble(static_cast<int>(i), 0.03f * static_cast<float>(damage));
            part.euler += Wobble(static_cast<int>(i) + 7, 4.f * static_cast<float>(damage));
        }
        AddMesh(parent, "Part" + std::to_string(i), part);
    }
    const Engine::Color crack{0.08f, 0.07f, 0.06f, 1.f};
    const float height = row.Height();
    // Two cracks at damage 1, four at damage 2, at 0.3, 0.5, 0.7 and 0.9 of the height.
    for (int c = 0; c < damage * 2; ++c) {
        const float y = height * (0.3f + 0.2f * static_cast<float>(c));
        // Needs at least one block in the row. Half the first block's depth plus 2 cm towards -z:
        // a 1 m deep block gives -0.52, so the 2 cm thick crack lies 1 cm clear of a face at -0.5.
        const float front = -row.blocks.front().size.z * 0.5f - 0.02f;
        AddMesh(parent, "Crack" + std::to_string(c),
                {Engine::PrimitiveType::Box, {0.6f, 0.05f, 0.02f}, crack, {0.1f * static_cast<float>(c), y, front},
                 {0, 0, 25.f + 40.f * static_cast<float>(c)}});
    }
}

/// The shattered set: one box piece per grid cell of every block.
void BuildPieces(Engine::Transform& parent, const SmashableRow& row) {
    // Runs on across the blocks, so piece names stay unique within the set.
    int index = 0;
    for (const SmashableBlock& block : row.blocks) {
        const Vector3 cell{block.size.x / static_cast<float>(block.nx), block.size.y / static_cast<float>(block.ny),
                           block.size.z / static_cast<float>(block.nz)};
        // The block's lowest corner on all three axes; cell centres are counted from here. A 1 m
        // wide block with nx = 2 has 0.5 m cells centred 0.25 and 0.75 from it, each holding a
        // 0.48 m wide piece.
        const Vector3 corner = block.center - block.size * 0.5f;
        for (int ix = 0; ix < block.nx; ++ix) {
            for (int iy = 0; iy < block.ny; ++iy) {
                for (int iz = 0; iz < block.nz; ++iz) {
                    const Vector3 centre = corner + Vector3{cell.x * (static_cast<float>(ix) + 0.5f),
                                                            cell.y * (static_cast<float>(iy) + 0.5f),
                                                            cell.z * (static_cast<float>(iz) + 0.5f)};
                    // Neighbouring cells differ by one in the index sum, so shades 0.9 and 1.0
                    // alternate like a chessboard and the pieces can be told apart.
                    const Engine::Color color = Shade(block.color, 0.9f + 0.1f * static_cast<float>((ix + iy + iz) % 2));
                    Engine::GameObject* piece = AddBox(parent, "Piece" + std::to_string(index++), centre, cell * PIECE_GAP, &color);
                    auto* body = piece->AddComponent<Engine::Rigidbody>();
                    body->SetMass(PIECE_MASS);
                    body->SetIsKinematic(true);
                    piece->AddComponent<SmashablePiece>(EXPLOSION_FORCE);
                }
            }
        }
    }
}

// Builds the children before the components that refer to them: Smashable is added last and is
// handed the looks, the shattered set, the effect anchor and the animator as pointers.
void BuildSmashable(Engine::GameObject& root, const SmashableRow& row) {
    Engine::Transform& t = root.transform();
    auto* body = root.AddComponent<Engine::Rigidbody>();
    body->SetMass(OBJECT_MASS);
    body->SetIsKinematic(true);
    // The colliders sit on the root beside its body, not on the looks, so switching looks leaves
    // the collision shape unchanged.
    for (const SmashableBlock& block : row.blocks) {
        auto* collider = root.AddComponent<Engine::BoxCollider>();
        collider->SetCenter(block.center);
        collider->SetSize(block.size);
    }

    std::vector<Engine::GameObject*> looks;
    for (int damage = 0; damage < static_cast<int>(LOOKS.size()); ++damage) {
        Engine::GameObject* look = Engine::GameObject::Create(LOOKS[static_cast<size_t>(damage)], &t);
        BuildLook(look->transform(), row, damage);
        // Only the undamaged look starts active, matching the animator's default state set below.
        look->SetActive(damage == 0);
        looks.push_back(look);
    }
    Engine::GameObject* destroyed = Engine::GameObject::Create("Destroyed", &t);
    BuildPieces(destroyed->transform(), row);
    destroyed->SetActive(false);
    Engine::GameObject* vfx = Engine::GameObject::Create("VFX", &t);
    vfx->transform().SetLocalPosition({0.f, row.Height(), 0.f});

    auto* animator = root.AddComponent<Engine::Animator>();
    for (size_t i = 0; i < LOOKS.size(); ++i) animator->AddState(LOOKS[i], LookClips()[i]);
    animator->SetDefaultState(Smashable::INTACT);
    auto* uiAnimator = root.AddComponent<ZDCore::UIAnimator>(std::vector<std::string>(LOOKS.begin(), LOOKS.end()));

    auto* smashable = root.AddComponent<Smashable>();
    smashable->SetUIAnimator(uiAnimator);
    smashable->SetStates(looks);
    smashable->SetDestroyedObject(destroyed);
    smashable->SetHitVFX(HIT_VFX, &vfx->transform());
    // Item-specific sounds take their names from the row: a row named "Vase" would use
    // "VaseHitSFX" and "VaseSmashedSFX". Other categories pass no names of their own.
    if (row.category == SFXCategory::ITEM_SPECIFIC) {
        const std::string own = row.name;
        smashable->SetSounds(row.category, {{own + "HitSFX", 0, 1.f}, {own + "HitSFX", 1, 1.f}},
                             {{own + "SmashedSFX", 0, 1.f}});
    } else {
        smashable->SetSounds(row.category);
    }
    smashable->SetPitch({0.9f, 1.1f});
}

}  // namespace

void RegisterSmashableTemplates() {
    for (const SmashableRow& row : SmashableRows()) {
        // The builder keeps a reference to the row, not a copy, so the rows must stay in place for
        // as long as the template can be built.
        Engine::Resources::Register(row.TemplatePath(), [&row](Engine::GameObject& root) { BuildSmashable(root, row); });
    }
    // The chest has a row of its own outside the loop's table but goes through the same builder,
    // with the same lifetime rule.
    const SmashableRow& chest = ChestRow();
    Engine::Resources::Register(chest.TemplatePath(), [&chest](Engine::GameObject& root) { BuildSmashable(root, chest); });
}

}  // namespace GameContent
