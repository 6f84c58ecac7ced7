// The crane's section template and the two hit effects.
#include <cmath>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/animation/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameContent.h"
#include "game/GameContentParts.h"

namespace GameContent {

namespace {

using Engine::PrimitiveType;
using Engine::Vector3;

const Engine::Color CRANE_YELLOW = Rgb(242, 184, 32);
const Engine::Color CRANE_DARK = Rgb(60, 60, 64);
constexpr float HALF_WIDTH = 0.8f;  // columns stand at (±0.8, ±0.8)

/// One storey of the lattice tower: four columns, a ring of beams at its foot and two diagonal braces.
void BuildSection(Engine::GameObject& root) {
    Engine::Transform& t = root.transform();
    // The section stands on y = 0 and reaches up to h, so copies placed h apart join into a tower.
    const float h = CRANE_SECTION_HEIGHT;
    int n = 0;
    // Stepping from -1 to 1 by 2 visits both signs, giving the four corners: Column0 at (-0.8,
    // -0.8), Column1 at (-0.8, 0.8), then the same pair at x = 0.8.
    for (int sx = -1; sx <= 1; sx += 2) {
        for (int sz = -1; sz <= 1; sz += 2) {
            AddMesh(t, "Column" + std::to_string(n++),
                    {PrimitiveType::Box, {0.16f, h, 0.16f}, CRANE_YELLOW,
                     {HALF_WIDTH * static_cast<float>(sx), h * 0.5f, HALF_WIDTH * static_cast<float>(sz)}, {}});
        }
    }
    // Distance between column centres, 1.6; the beams run from centre to centre, so their ends sit
    // inside the columns.
    const float span = HALF_WIDTH * 2.f;
    AddMesh(t, "BeamFront", {PrimitiveType::Box, {span, 0.1f, 0.1f}, CRANE_DARK, {0.f, 0.05f, -HALF_WIDTH}, {}});
    AddMesh(t, "BeamBack", {PrimitiveType::Box, {span, 0.1f, 0.1f}, CRANE_DARK, {0.f, 0.05f, HALF_WIDTH}, {}});
    AddMesh(t, "BeamLeft", {PrimitiveType::Box, {0.1f, 0.1f, span}, CRANE_DARK, {-HALF_WIDTH, 0.05f, 0.f}, {}});
    AddMesh(t, "BeamRight", {PrimitiveType::Box, {0.1f, 0.1f, span}, CRANE_DARK, {HALF_WIDTH, 0.05f, 0.f}, {}});
    // The brace is the hypotenuse over span and h, tilted by the angle between them in degrees.
    // Were h also 1.6, it would be about 2.26 long at 45 degrees. Both follow
    // CRANE_SECTION_HEIGHT, so a new height needs no change here.
    const float diagonal = std::sqrt(span * span + h * h);
    const float angle = std::atan2(h, span) * Engine::Mathf::Rad2Deg;
    AddMesh(t, "BraceFront", {PrimitiveType::Box, {diagonal, 0.08f, 0.08f}, CRANE_YELLOW, {0.f, h * 0.5f, -HALF_WIDTH}, {0, 0, angle}});
    // The negated angle makes this brace lean the other way, so the two cross when seen from the
    // front.
    AddMesh(t, "BraceBack", {PrimitiveType::Box, {diagonal, 0.08f, 0.08f}, CRANE_YELLOW, {0.f, h * 0.5f, HALF_WIDTH}, {0, 0, -angle}});
}

/// A burst of small spheres that swells while it lives.
void BuildBurst(Engine::GameObject& root, Engine::Color color, float spread, float seconds, int count) {
    for (int i = 0; i < count; ++i) {
        // Spaces the bits evenly on a circle, 45 degrees apart for a count of 8, while i % 3 lifts
        // them to 0, 0.15 or 0.3. A count of 0 never reaches the division.
        const float a = static_cast<float>(i) * (360.f / static_cast<float>(count)) * Engine::Mathf::Deg2Rad;
        Engine::GameObject* ball = AddMesh(root.transform(), "Bit" + std::to_string(i),
                                           {PrimitiveType::Sphere, Vector3{0.25f, 0.25f, 0.25f}, color,
                                            {std::cos(a) * spread, 0.15f * static_cast<float>(i % 3), std::sin(a) * spread}, {}});
        ball->GetComponent<Engine::MeshRenderer>()->SetUnlit(true);
    }
    auto clip = std::make_shared<Engine::AnimationClip>("Burst");
    // All three axes follow the same line, from 0.4 at time 0 through 1.0 halfway to 1.6 at
    // `seconds`, so the growth keeps its proportions.
    for (auto axis : {Engine::AnimatedProperty::LocalScaleX, Engine::AnimatedProperty::LocalScaleY,
                      Engine::AnimatedProperty::LocalScaleZ}) {
        clip->AddCurve("", axis, Engine::AnimationCurve::Linear(0.f, 0.4f, seconds, 1.6f));
    }
    auto* animator = root.AddComponent<Engine::Animator>();
    // The state is added under the name that SetDefaultState then looks for; the two strings must
    // match.
    animator->AddState("Burst", clip);
    animator->SetDefaultState("Burst");
}

}  // namespace

void RegisterCraneTemplates() { Engine::Resources::Register(CRANE_SECTION, BuildSection); }

// The lambdas fit BuildBurst to the one-argument form of a builder. The hit is small and quick
// (radius 0.4, half a second); the dust is wider and slower, with 10 bits 36 degrees apart.
void RegisterEffectTemplates() {
    Engine::Resources::Register(HIT_VFX, [](Engine::GameObject& root) {
        BuildBurst(root, {1.f, 0.92f, 0.35f, 0.9f}, 0.4f, 0.5f, 8);
    });
    Engine::Resources::Register(SMASH_DUST_VFX, [](Engine::GameObject& root) {
        BuildBurst(root, {0.85f, 0.8f, 0.7f, 0.5f}, 1.4f, 1.f, 10);
    });
}

}  // namespace GameContent
