// The "Environment" scene: scenery around the drop site, one row per piece (trees, rocks, hills, fences,
// a road and a distant town). No physics: nothing here takes part in the game.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "game/GameContent.h"
#include "game/GameContentParts.h"

namespace GameContent {

namespace {

using Engine::PrimitiveType;
using Engine::Vector3;

// `at` is the foot of the tree; `height` scales the trunk and crown together, so one number sets
// the proportions.
struct Tree {
    Vector3 at;
    float height;
};

// The row order decides the object names Tree0, Tree1 and so on; a row inserted in the middle
// renames those after it.
const std::vector<Tree>& Trees() {
    static const std::vector<Tree> trees = {
        {{-12.f, 0, 8.f}, 5.f},  {{-9.f, 0, 14.f}, 6.f}, {{10.f, 0, 12.f}, 5.5f}, {{14.f, 0, 5.f}, 4.5f},
        {{-16.f, 0, -2.f}, 6.f}, {{16.f, 0, -6.f}, 5.f}, {{4.f, 0, 18.f}, 7.f},   {{-4.f, 0, 20.f}, 6.5f},
        {{20.f, 0, 16.f}, 6.f},  {{-20.f, 0, 12.f}, 5.f},
    };
    return trees;
}

/// The static dressing: rocks, hills, fence posts, road, houses.
std::vector<MeshPart> Dressing() {
    const Engine::Color rock = Rgb(128, 124, 118);
    const Engine::Color hill = Rgb(120, 168, 84);
    const Engine::Color fence = Rgb(150, 104, 60);
    const Engine::Color road = Rgb(84, 84, 88);
    // Flat and resting pieces are centred at half their thickness, as with the road: 0.02 thick at
    // y 0.01. The hills are big spheres with centres at y -9 to -15, so just an upper cap rises
    // above y = 0.
    std::vector<MeshPart> parts = {
        {PrimitiveType::Sphere, {1.2f, 1.2f, 1.2f}, rock, {5.f, 0.2f, 4.f}, {}},
        {PrimitiveType::Sphere, {0.8f, 0.8f, 0.8f}, rock, {6.f, 0.1f, 3.2f}, {}},
        {PrimitiveType::Sphere, {1.6f, 1.6f, 1.6f}, rock, {-7.f, 0.3f, -5.f}, {}},
        {PrimitiveType::Sphere, {30.f, 30.f, 30.f}, hill, {-30.f, -10.f, 45.f}, {}},
        {PrimitiveType::Sphere, {40.f, 40.f, 40.f}, hill, {25.f, -15.f, 55.f}, {}},
        {PrimitiveType::Sphere, {26.f, 26.f, 26.f}, hill, {0.f, -9.f, 60.f}, {}},
        {PrimitiveType::Box, {6.f, 0.02f, 70.f}, road, {9.f, 0.01f, 10.f}, {}},
        {PrimitiveType::Box, {20.f, 0.12f, 0.12f}, fence, {0.f, 0.8f, 7.f}, {}},
        {PrimitiveType::Box, {20.f, 0.12f, 0.12f}, fence, {0.f, 0.4f, 7.f}, {}},
    };
    // Runs to 10 inclusive: 11 posts from x -10 to 10, two apart, so the outer posts meet the ends
    // of the 20-long rails above.
    for (int i = 0; i <= 10; ++i) {
        parts.push_back({PrimitiveType::Box, {0.15f, 1.f, 0.15f}, fence, {-10.f + 2.f * static_cast<float>(i), 0.5f, 7.f}, {}});
    }
    const Engine::Color walls[] = {Rgb(230, 220, 200), Rgb(210, 180, 160), Rgb(200, 210, 220)};
    // Six houses in a row at x -25 to 25. Height and wall colour both cycle with i % 3, so the
    // same colour always comes with the same height (4, 6 or 8).
    for (int i = 0; i < 6; ++i) {
        const float x = -25.f + 10.f * static_cast<float>(i);
        const float h = 4.f + 2.f * static_cast<float>(i % 3);
        parts.push_back({PrimitiveType::Box, {6.f, h, 6.f}, walls[i % 3], {x, h * 0.5f, 35.f}, {}});
        // The roof overhangs the walls by 0.2 on each side and sits on top of them: for i = 1, h
        // is 6 and the 0.5-thick slab centred at 6.25 spans 6 to 6.5.
        parts.push_back({PrimitiveType::Box, {6.4f, 0.5f, 6.4f}, Rgb(170, 70, 50), {x, h + 0.25f, 35.f}, {}});
    }
    return parts;
}

void BuildEnvironment() {
    Engine::GameObject* root = Engine::GameObject::Create("Environment");
    int n = 0;
    for (const Tree& tree : Trees()) {
        // Each tree gets its own parent object placed at its foot, so trunk and crown offsets are
        // relative to it. For height 6 the trunk is centred at 1.5 and the crown, 3.3 in size, at
        // 4.2.
        Engine::GameObject* t = Engine::GameObject::Create("Tree" + std::to_string(n++), &root->transform());
        t->transform().SetPosition(tree.at);
        AddMesh(t->transform(), "Trunk", {PrimitiveType::Cylinder, {0.4f, tree.height * 0.5f, 0.4f}, Rgb(120, 84, 50),
                                          {0.f, tree.height * 0.25f, 0.f}, {}});
        AddMesh(t->transform(), "Crown", {PrimitiveType::Sphere, Vector3::One() * (tree.height * 0.55f), Rgb(70, 140, 60),
                                          {0.f, tree.height * 0.7f, 0.f}, {}});
    }
    // Numbering starts again for the second name series. Dressing() returns a temporary vector,
    // which the range-for keeps alive until the loop ends.
    n = 0;
    for (const MeshPart& part : Dressing()) AddMesh(root->transform(), "Dressing" + std::to_string(n++), part);
}

}  // namespace

// Only hands over the builder; this call creates no objects itself.
void RegisterEnvironmentScene() { Engine::SceneManager::RegisterScene(ENVIRONMENT_SCENE, BuildEnvironment); }

}  // namespace GameContent
