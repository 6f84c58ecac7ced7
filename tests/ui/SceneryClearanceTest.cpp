// The cameras that show an object keep a clear view: for every object of the progression from the piano on,
// with the crowd shown (from its height level) on a short and on a tall crane, every frame of the object's
// introduction and, after the hit, of a destroying drop (the impact view, both replay cameras) has the
// drawing camera outside every scenery mesh (its near plane clear of it), no scenery between the camera and
// the top of the object, and none in view closer than 3 m (filling the foreground). Scenery is every drawn
// mesh of the main scene but the figure, the object with its pieces, the camera's own speed lines and the
// short-lived hit effects; the ground (floor, road) is looked down on, never in front.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/ScreenInfo.h"
#include "game/GameContentParts.h"
#include "game/screens/SceneStaging.h"
#include "gameplay/Droppable.h"
#include "gameplay/Floop.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/ObjectManager.h"
#include "gameplay/SmashableContainer.h"
#include "gameplay/TimedDestroy.h"
#include "tests/ui/ScreensFixture.h"

namespace BonkTest {
namespace {

bool Under(const Engine::Transform& t, const Engine::Transform* root) {
    for (const Engine::Transform* p = &t; p != nullptr; p = p->parent())
        if (p == root) return true;
    return false;
}

std::string PathOf(const Engine::Transform& t) {
    std::string path = t.gameObject().name();
    for (const Engine::Transform* p = t.parent(); p != nullptr; p = p->parent()) path = p->gameObject().name() + "/" + path;
    return path;
}

bool IsScenery(const Engine::MeshRenderer& renderer, const Engine::Transform& camera) {
    const Engine::Transform& t = renderer.transform();
    const auto* container = Engine::FindObjectOfType<SmashableContainer>();
    if (renderer.mesh() == nullptr || renderer.alpha() <= 0.f) return false;
    if (Under(t, &camera) || (container != nullptr && Under(t, &container->transform()))) return false;
    const Engine::GameObject& object = t.gameObject();
    return object.GetComponentInParent<Droppable>() == nullptr && object.GetComponentInParent<Floop>() == nullptr &&
           object.GetComponentInParent<TimedDestroy>() == nullptr;
}

/// The part of the segment from `a` to `b` (as fractions 0..1) inside the box [lo − m, hi + m] of the
/// renderer's mesh space, `m` being `margin` metres; empty (first > second) when it misses.
std::pair<float, float> Crossing(const Engine::MeshRenderer& renderer, Engine::Vector3 a, Engine::Vector3 b, float margin) {
    const Engine::Transform& t = renderer.transform();
    const Engine::Vector3 p = t.InverseTransformPoint(a), q = t.InverseTransformPoint(b);
    const Engine::Vector3 lo = renderer.mesh()->boundsMin(), hi = renderer.mesh()->boundsMax(), scale = t.lossyScale();
    float enter = 0.f, leave = 1.f;
    const float from[] = {p.x, p.y, p.z}, to[] = {q.x, q.y, q.z}, low[] = {lo.x, lo.y, lo.z}, high[] = {hi.x, hi.y, hi.z},
                s[] = {scale.x, scale.y, scale.z};
    for (int axis = 0; axis < 3; ++axis) {
        const float m = s[axis] > 1e-6f ? margin / s[axis] : 0.f;
        const float l = low[axis] - m, h = high[axis] + m, d = to[axis] - from[axis];
        if (std::abs(d) < 1e-9f) {
            if (from[axis] <= l || from[axis] >= h) return {1.f, 0.f};
            continue;
        }
        float t0 = (l - from[axis]) / d, t1 = (h - from[axis]) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return {enter, leave};
}

/// The point of the renderer's mesh bounds nearest to `at` (world space).
Engine::Vector3 Nearest(const Engine::MeshRenderer& renderer, Engine::Vector3 at) {
    const Engine::Transform& t = renderer.transform();
    const Engine::Vector3 p = t.InverseTransformPoint(at);
    const Engine::Vector3 lo = renderer.mesh()->boundsMin(), hi = renderer.mesh()->boundsMax();
    return t.TransformPoint({std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)});
}

/// True when part of the renderer's mesh bounds shows on the screen: the screen box of its corners in
/// front of the camera overlaps the screen.
bool InView(const Engine::Camera& camera, const Engine::MeshRenderer& renderer, Engine::Vector2 screen) {
    const Engine::Vector3 lo = renderer.mesh()->boundsMin(), hi = renderer.mesh()->boundsMax();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool inFront = false;
    for (int corner = 0; corner < 8; ++corner) {
        const Engine::Vector3 local{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        const Engine::Vector3 seen = camera.WorldToScreenPoint(renderer.transform().TransformPoint(local));
        if (seen.z <= 0.f) continue;
        inFront = true;
        x0 = std::min(x0, seen.x), x1 = std::max(x1, seen.x), y0 = std::min(y0, seen.y), y1 = std::max(y1, seen.y);
    }
    return inFront && x1 >= 0.f && x0 <= screen.x && y1 >= 0.f && y0 <= screen.y;
}

/// Ground pieces (the floor, the road) are what the cameras look down on, not what may stand in front of them.
bool IsGround(const Engine::MeshRenderer& renderer) {
    const Engine::Vector3 size = Engine::Vector3::Scale(renderer.mesh()->boundsMax() - renderer.mesh()->boundsMin(),
                                                         renderer.transform().lossyScale());
    return renderer.gameObject().CompareTag("Floor") || size.y < 0.1f;
}

/// What spoils the view from `camera` to `target` now: a scenery mesh holding the camera (with its near
/// plane), one standing between, or one in view closer than CLEARANCE metres (filling the foreground);
/// "" when the view is clear.
std::string Obstruction(const Engine::Camera& camera, Engine::Vector3 target) {
    constexpr float CLEARANCE = 3.f;
    const Engine::Vector3 at = camera.transform().position();
    const Engine::Vector2 screen = Engine::ScreenInfo::size();
    for (Engine::MeshRenderer* renderer : Engine::MeshRenderer::allRenderers()) {
        if (!IsScenery(*renderer, camera.transform())) continue;
        const auto [enter, leave] = Crossing(*renderer, at, at, camera.nearClipPlane());
        if (enter <= leave) return "camera inside " + PathOf(renderer->transform());
        const auto [in, out] = Crossing(*renderer, at, target, 0.f);
        if (in <= out) return PathOf(renderer->transform()) + " in the way";
        if (IsGround(*renderer)) continue;
        const Engine::Vector3 near = Nearest(*renderer, at);
        if ((near - at).magnitude() < CLEARANCE && InView(camera, *renderer, screen))
            return PathOf(renderer->transform()) + " " + std::to_string((near - at).magnitude()) + " m in front";
    }
    return "";
}

struct Case {
    int objectIndex;
    int heightLevel;
};

class SceneryClearanceTest : public ScreensFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(SceneryClearanceTest, EveryFrameOfADestroyingDropShowsTheObjectWithNothingInTheWay) {
    LoadGame([](ZDGameSettings::GameSettings& settings) { settings.gameplaySettings->chestSettings->chestEveryXLevels = 0; });
    Zandor::SetInt("level", GetParam().heightLevel, "HEIGHT");
    Zandor::SetInt("current_smashable_index", GetParam().objectIndex);
    Zandor::SetLong("smashable_health", 1);
    // The introduction: the camera flies to the object and back up to the crane.
    std::vector<std::string> spoiled;
    const auto look = [&](const char* phase, Engine::Vector3 target) {
        const Engine::Camera* camera = Engine::Camera::current();
        ASSERT_NE(camera, nullptr);
        const std::string what = Obstruction(*camera, target);
        const std::string seen = std::string(phase) + ", " + camera->gameObject().name() + ": " + what;
        if (!what.empty() && spoiled.size() < 5 && std::find(spoiled.begin(), spoiled.end(), seen) == spoiled.end())
            spoiled.push_back(seen);
    };
    const float top = GameContent::SmashableRows()[static_cast<size_t>(GetParam().objectIndex)].Height();
    bool up = false;
    GameplayEvents::CameraLerpedUp.Subscribe(this, [&] { up = true; });
    for (int frame = 0; !up && frame < 600; ++frame) {
        Frames(1);
        look("introduction", {0.f, top, 0.f});
    }
    GameplayEvents::CameraLerpedUp.Unsubscribe(this);
    ASSERT_TRUE(up) << "the introduction never ended";
    WaitForStartScreen();
    const std::string object = ObjectManager::Instance()->GetSmashableClientID();
    ASSERT_EQ(object, GameContent::SmashableRows()[static_cast<size_t>(GetParam().objectIndex)].clientID);

    bool hit = false, finished = false;
    GameplayEvents::SmashableHit.Subscribe(this, [&](bool, Smashable*) { hit = true; });
    GameplayEvents::ActionReplayFinished.Subscribe(this, [&] { finished = true; });
    TapWhenClickable(GameScreens::Names::START_BUTTON);
    for (int frame = 0; !finished && frame < 1800; ++frame) {
        Frames(1);
        // Until the hit the view is of the fall; from then on, of the object.
        if (hit) look("after the hit", {0.f, top, 0.f});
    }
    GameplayEvents::SmashableHit.Unsubscribe(this);
    GameplayEvents::ActionReplayFinished.Unsubscribe(this);
    ASSERT_TRUE(finished) << object << ": the replay never finished";
    for (const std::string& what : spoiled) ADD_FAILURE() << object << " at height level " << GetParam().heightLevel << ": " << what;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    const auto& rows = GameContent::SmashableRows();
    const auto piano = std::find_if(rows.begin(), rows.end(), [](const GameContent::SmashableRow& row) { return row.clientID == "piano"; });
    for (int index = static_cast<int>(piano - rows.begin()); index < static_cast<int>(GameContent::SmashableRows().size()); ++index)
        for (int level : {GameScreens::CROWD_FROM_HEIGHT_LEVEL, 14}) cases.push_back({index, level});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FromThePianoOn, SceneryClearanceTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return GameContent::SmashableRows()[static_cast<size_t>(info.param.objectIndex)].clientID + "_height" +
                                    std::to_string(info.param.heightLevel);
                         });

}  // namespace
}  // namespace BonkTest
