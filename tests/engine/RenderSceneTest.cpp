// The scene side of rendering, without a GPU: the current-camera rule, projections, the procedural
// meshes, and the render list's pass order (opaque front to back, transparent back to front, culling).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/App.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/ScreenInfo.h"
#include "tests/engine/VectorNear.h"

namespace {
using namespace Engine;
using BonkTest::Near;

// Exercises camera choice, projection, mesh building and render-list sorting as plain data, with
// no renderer installed. The fixture builds its App first and then resets the static screen size
// and render settings, so what an earlier test changed there does not leak in. Tests place cameras
// and surfaces with the two helpers, then ask the camera for screen points or let
// RenderList::Build gather the scene and inspect the lists it fills. The mesh tests use none of
// that state, so they run outside the fixture.
class RenderSceneTest : public ::testing::Test {
protected:
    RenderSceneTest() {
        ScreenInfo::Reset();
        RenderSettings::Reset();
    }
    static Camera* MakeCamera(const char* name, float depth, Vector3 position = {0, 0, -10}) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(position);
        Camera* c = o->AddComponent<Camera>();
        c->SetDepth(depth);
        return c;
    }
    // Alpha decides where the surface ends up in a render list: 1 goes to the opaque pass, a value
    // between 0 and 1 to the transparent pass, and 0 is left out.
    static MeshRenderer* MakeSurface(Vector3 position, float alpha, PrimitiveType type = PrimitiveType::Box) {
        GameObject* o = GameObject::Create("Surface");
        o->transform().SetPosition(position);
        return o->AddComponent<MeshRenderer>(Mesh::Primitive(type), Color{1, 1, 1, alpha});
    }
    App app;
};

TEST_F(RenderSceneTest, CurrentCameraIsTheEnabledOneWithTheHighestDepth) {
    EXPECT_EQ(Camera::current(), nullptr);
    Camera* main = MakeCamera("Main", 0.f);
    main->gameObject().SetTag("MainCamera");
    Camera* replay = MakeCamera("Replay", 1.f);
    EXPECT_EQ(Camera::current(), replay);
    EXPECT_EQ(Camera::main(), main);

    // Switching off the whole object and disabling just the component must both take the camera
    // out of the running, and undoing it must bring it back.
    replay->gameObject().SetActive(false);  // the replay is over
    EXPECT_EQ(Camera::current(), main);
    replay->gameObject().SetActive(true);
    EXPECT_EQ(Camera::current(), replay);
    replay->SetEnabled(false);
    EXPECT_EQ(Camera::current(), main);

    // Equal depths: the most recently enabled wins; MakeCurrent takes over whatever the depths.
    Camera* other = MakeCamera("Other", 0.f);
    EXPECT_EQ(Camera::current(), other);
    main->MakeCurrent();
    EXPECT_EQ(Camera::current(), main);
    // MakeCurrent is not a permanent hold: a camera of greater depth that is enabled afterwards
    // takes over again.
    replay->SetEnabled(true);
    EXPECT_EQ(Camera::current(), replay);
    Destroy(replay->gameObject().GetComponent<Camera>());
    // A frame runs before the checks, so they do not depend on the component vanishing at once.
    // Main and Other are then tied at depth 0, and main wins because of its earlier MakeCurrent.
    app.Frame(1.f / 60.f);
    EXPECT_EQ(Camera::current(), main);
    EXPECT_EQ(Camera::allCameras().size(), 2u);
}

TEST_F(RenderSceneTest, ProjectionPutsRightUpAndAheadWhereTheScreenShowsThem) {
    Camera* cam = MakeCamera("Cam", 0.f, {1.f, 2.f, -10.f});
    cam->transform().LookAt({1.f, 2.f, 0.f});
    const Vector2 centre = ScreenInfo::size() * 0.5f;

    // The z of a screen point is the distance ahead of the camera in world units: from z -10 to z
    // 0 is 10. Points behind give a negative z.
    const Vector3 ahead = cam->WorldToScreenPoint({1.f, 2.f, 0.f});
    EXPECT_NEAR(ahead.x, centre.x, 0.01f);
    EXPECT_NEAR(ahead.y, centre.y, 0.01f);
    EXPECT_NEAR(ahead.z, 10.f, 1e-4f);
    const Vector3 right = cam->WorldToScreenPoint({2.f, 2.f, 0.f});
    const Vector3 up = cam->WorldToScreenPoint({1.f, 3.f, 0.f});
    EXPECT_GT(right.x, centre.x + 10.f);
    EXPECT_NEAR(right.y, centre.y, 0.01f);
    EXPECT_GT(up.y, centre.y + 10.f);
    EXPECT_LT(cam->WorldToScreenPoint({1.f, 2.f, -20.f}).z, 0.f) << "behind the camera";

    // The top edge of the view at distance d is d·tan(fov/2) above the axis.
    const float top = 10.f * std::tan(30.f * Mathf::Deg2Rad);
    EXPECT_NEAR(cam->WorldToScreenPoint({1.f, 2.f + top, 0.f}).y, ScreenInfo::height(), 0.5f);

    // Turned a quarter to the right, the camera sees +X ahead.
    cam->transform().SetEulerAngles({0.f, 90.f, 0.f});
    const Vector3 turned = cam->WorldToScreenPoint({11.f, 2.f, -10.f});
    EXPECT_NEAR(turned.x, centre.x, 0.01f);
    EXPECT_NEAR(turned.z, 10.f, 1e-4f);
    // Here z is the input depth for the way back to the world, so the round trip must restore it
    // along with x and y.
    for (Vector3 p : {Vector3{100.f, 300.f, 5.f}, Vector3{700.f, 20.f, 42.f}}) {
        EXPECT_TRUE(Near(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(p)), p, 1e-2f));
    }
}

TEST(RenderMeshTest, PrimitivesFaceOutwardWithUnitNormalsAndTheirSize) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
    } cases[] = {
        {PrimitiveType::Box, {2.f, 3.f, 4.f}},   {PrimitiveType::Sphere, {2.f, 2.f, 2.f}},
        {PrimitiveType::Capsule, {1.f, 3.f, 1.f}}, {PrimitiveType::Cylinder, {2.f, 1.f, 2.f}},
        {PrimitiveType::Plane, {4.f, 0.f, 6.f}},   {PrimitiveType::Quad, {2.f, 1.f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto mesh = Mesh::Get({c.type, c.size, 16});
        ASSERT_GT(mesh->triangleCount(), 0);
        // Compares the pointers, not the contents: asking twice with an equal description must
        // return the same mesh object.
        EXPECT_EQ(mesh, Mesh::Get({c.type, c.size, 16})) << "one shared mesh per description";
        for (const MeshVertex& v : mesh->vertices()) ASSERT_NEAR(v.normal.magnitude(), 1.f, 1e-4f);
        const auto& idx = mesh->indices();
        for (size_t t = 0; t < idx.size(); t += 3) {
            const MeshVertex &a = mesh->vertices()[idx[t]], &b = mesh->vertices()[idx[t + 1]], &d = mesh->vertices()[idx[t + 2]];
            // The cross product gives the side the winding faces. It must agree with the summed
            // vertex normals, or culling and lighting would disagree about which side is outside.
            const Vector3 face = Vector3::Cross(b.position - a.position, d.position - a.position);
            ASSERT_GT(face.magnitude(), 1e-7f) << "degenerate triangle " << t / 3;
            ASSERT_GT(Vector3::Dot(face, a.normal + b.normal + d.normal), 0.f) << "triangle " << t / 3 << " faces inwards";
        }
        const Vector3 extent = mesh->boundsMax() - mesh->boundsMin();
        // A sphere takes its height from size.x, and a quad has no thickness whatever its z. The
        // tight tolerance also means round shapes need vertices at their outermost points along
        // each axis.
        const float y = c.type == PrimitiveType::Sphere ? c.size.x : c.size.y;
        EXPECT_TRUE(Near(extent, {c.size.x, y, c.type == PrimitiveType::Quad ? 0.f : c.size.z}, 1e-3f));
        EXPECT_TRUE(Near(mesh->boundsCenter(), Vector3::Zero(), 1e-3f));
    }
    EXPECT_NE(Mesh::Get({PrimitiveType::Box, {1, 1, 1}, 16}), Mesh::Get({PrimitiveType::Box, {1, 2, 1}, 16}));
    EXPECT_TRUE(Near(Mesh::Primitive(PrimitiveType::Capsule)->boundsMax(), {0.5f, 1.f, 0.5f}, 1e-3f));
}

TEST(RenderMeshTest, CreateDropsTrianglesThatPointOutsideTheVertices) {
    std::vector<MeshVertex> v = {{{0, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {0, 0, -1}}, {{1, 0, 0}, {0, 0, -1}}};
    // With three vertices, index 7 does not exist, so the second triangle is dropped whole. The
    // trailing 2 does not complete a triangle and goes too, leaving only 0, 1, 2.
    auto mesh = Mesh::Create(v, {0, 1, 2, 0, 1, 7, 2});
    EXPECT_EQ(mesh->triangleCount(), 1);
    EXPECT_EQ(mesh->indices(), (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(RenderSceneTest, RenderListDrawsOpaqueFrontToBackThenTransparentBackToFront) {
    Camera* cam = MakeCamera("Cam", 0.f, {0.f, 0.f, -10.f});
    cam->SetClipPlanes(0.3f, 100.f);
    // Within each pass the surfaces are created in the reverse of the expected draw order, so a
    // list that merely kept creation order would fail.
    MeshRenderer* farOpaque = MakeSurface({0, 0, 20}, 1.f);
    MeshRenderer* nearOpaque = MakeSurface({0, 0, 0}, 1.f);
    MeshRenderer* nearGlass = MakeSurface({0.5f, 0, -2}, 0.5f);
    MeshRenderer* farGlass = MakeSurface({-0.5f, 0, 10}, 0.3f);
    MakeSurface({0, 0, 5}, 0.f);                      // invisible
    MakeSurface({0, 0, -30}, 1.f);                    // behind the camera
    MakeSurface({0, 0, 200}, 1.f);                    // beyond the far plane
    MakeSurface({80, 0, 0}, 1.f);                     // far off to the side
    MakeSurface({0, 0, 3}, 1.f)->SetEnabled(false);   // switched off
    MeshRenderer* hidden = MakeSurface({0, 0, 4}, 1.f);
    hidden->gameObject().SetActive(false);
    MakeSurface({0, 0, 6}, 1.f)->SetMesh(nullptr);    // nothing to draw

    RenderList list;
    list.Build(9.f / 16.f);
    ASSERT_EQ(list.camera, cam);
    ASSERT_EQ(list.opaque.size(), 2u);
    EXPECT_EQ(list.opaque[0].renderer, nearOpaque);
    EXPECT_EQ(list.opaque[1].renderer, farOpaque);
    ASSERT_EQ(list.transparent.size(), 2u);
    // From the camera at z -10, the far glass is about 20 away and the near one about 8. The
    // farther is drawn first so that the nearer blends over it.
    EXPECT_EQ(list.transparent[0].renderer, farGlass);
    EXPECT_EQ(list.transparent[1].renderer, nearGlass);
    EXPECT_NEAR(list.opaque[0].distance, 10.f, 1e-3f);

    // A surface half inside the view is kept; fading a glass to opaque moves it to the opaque pass.
    MeshRenderer* edge = MakeSurface({0, 0, 0}, 1.f);
    // At distance 10 the view's half width is 10·tan(30°)·9/16, about 3.25, so a cull that tested
    // only centres would lose this surface at 3.8.
    edge->transform().SetPosition({3.8f, 0, 0});  // centre outside the right plane, bounds across it
    nearGlass->SetAlpha(1.f);
    // Building again into the same list must replace the old entries. The four opaque ones are
    // near, far, edge and the faded-in glass; only the far glass stays transparent.
    list.Build(9.f / 16.f);
    EXPECT_EQ(list.opaque.size(), 4u);
    EXPECT_EQ(list.transparent.size(), 1u);
}

TEST_F(RenderSceneTest, RenderListCarriesSkyLightAndScaledNormals) {
    RenderList list;
    // Without a camera, Build must still fill in the clear colour from the sky settings.
    list.Build(1.f);
    EXPECT_EQ(list.camera, nullptr);
    EXPECT_EQ(list.clearTop, RenderSettings::skyColor());

    Camera* cam = MakeCamera("Cam", 0.f);
    RenderSettings::SetSkyColor({0.1f, 0.2f, 0.3f, 1.f});
    RenderSettings::SetHorizonColor({0.9f, 0.8f, 0.7f, 1.f});
    list.Build(1.f);
    EXPECT_EQ(list.clearTop, (Color{0.1f, 0.2f, 0.3f, 1.f}));
    EXPECT_EQ(list.clearBottom, (Color{0.9f, 0.8f, 0.7f, 1.f}));
    EXPECT_EQ(list.lightColor, Color::Black()) << "no light: ambient only";
    // A camera's own background replaces both ends of the sky gradient, giving one flat colour.
    cam->SetBackgroundColor({0.5f, 0.f, 0.f, 1.f});
    list.Build(1.f);
    EXPECT_EQ(list.clearTop, list.clearBottom);
    EXPECT_EQ(list.clearTop, (Color{0.5f, 0.f, 0.f, 1.f}));

    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetEulerAngles({90.f, 0.f, 0.f});  // shining straight down
    sun->AddComponent<Light>(Color{1.f, 0.5f, 0.25f, 1.f}, 2.f);
    MeshRenderer* flat = MakeSurface({0, 0, 0}, 1.f);
    flat->transform().SetLocalScale({4.f, 0.5f, 1.f});
    list.Build(1.f);
    // The vector points from the surface to the light, so it is the opposite of the way the light
    // shines.
    EXPECT_TRUE(Near(list.toLight, Vector3::Up(), 1e-4f));
    // Intensity 2 is already multiplied into the colour: 1, 0.5, 0.25 becomes 2, 1, 0.5, while
    // alpha stays 1.
    EXPECT_EQ(list.lightColor, (Color{2.f, 1.f, 0.5f, 1.f}));
    // A squashed box's top stays facing up; a slanted normal leans towards the squashed axis.
    ASSERT_EQ(list.opaque.size(), 1u);
    const Matrix4x4& n = list.opaque[0].normalMatrix;
    EXPECT_TRUE(Near(n.MultiplyVector(Vector3::Up()).normalized(), Vector3::Up()));
    // Normals scale by the inverse of the object's scale: (1, 1, 0) becomes (0.25, 2, 0), so y is
    // eight times x. Using the plain scale would give (4, 0.5, 0), leaning the wrong way. The
    // length changes as well, hence the normalizing.
    const Vector3 slanted = n.MultiplyVector(Vector3{1.f, 1.f, 0.f}).normalized();
    EXPECT_GT(slanted.y, slanted.x * 4.f);
}

}  // namespace
