// The cameras that show a drop keep a clear view: for every object of the progression from the piano on,
// with the crowd out (a short crane) and a tall crane, each frame of a destroying drop — the fall, the impact,
// both replay cameras — has the drawing camera outside every scenery mesh (its near plane clear of it) and
// no scenery between the camera and the top of the object. Scenery is every drawn mesh of the main scene
// but the figure, the object with its pieces, the camera's own speed lines and the short-lived hit effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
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

/// What spoils the view from `camera` to `target` now: a scenery mesh holding the camera (with its near
/// plane), or one standing between; "" when the view is clear.
std::string Obstruction(const Engine::Camera& camera, Engine::Vector3 target) {
    const Engine::Vector3 at = camera.transform().position();
    for (Engine::MeshRenderer* renderer : Engine::MeshRenderer::allRenderers()) {
        if (!IsScenery(*renderer, camera.transform())) continue;
        const auto [enter, leave] = Crossing(*renderer, at, at, camera.nearClipPlane());
        if (enter <= leave) return "camera inside " + PathOf(renderer->transform());
        const auto [in, out] = Crossing(*renderer, at, target, 0.f);
        if (in <= out) return PathOf(renderer->transform()) + " in the way";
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
    WaitForStartScreen();
    const std::string object = ObjectManager::Instance()->GetSmashableClientID();
    ASSERT_EQ(object, GameContent::SmashableRows()[static_cast<size_t>(GetParam().objectIndex)].clientID);
    const float top = GameContent::SmashableRows()[static_cast<size_t>(GetParam().objectIndex)].Height();

    bool hit = false, finished = false;
    GameplayEvents::SmashableHit.Subscribe(this, [&](bool, Smashable*) { hit = true; });
    GameplayEvents::ActionReplayFinished.Subscribe(this, [&] { finished = true; });
    TapWhenClickable(GameScreens::Names::START_BUTTON);
    std::vector<std::string> spoiled;
    int frames = 0;
    for (; !finished && frames < 1800; ++frames) {
        Frames(1);
        const Engine::Camera* camera = Engine::Camera::current();
        ASSERT_NE(camera, nullptr);
        // Until the hit the view is of the fall; from then on, of the object.
        if (!hit) continue;
        const std::string what = Obstruction(*camera, {0.f, top, 0.f});
        if (!what.empty() && spoiled.size() < 5) spoiled.push_back(camera->gameObject().name() + ": " + what);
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
