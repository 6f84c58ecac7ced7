#pragma once
// RenderList: what one frame of the 3D scene consists of, gathered on the CPU from the current camera,
// the enabled mesh renderers, the light and the render settings. The GL backend only replays it, so
// the pass order and the sorting rules are testable without a GPU:
//   1. the clear (sky gradient or the camera's colour),
//   2. opaque surfaces, front to back (cheaper: hidden pixels fail the depth test early),
//   3. transparent surfaces (alpha < 1), back to front by the distance of their bounds centre, with
//      depth testing but no depth writes, so nearer glass never hides farther glass.
// Surfaces with alpha 0, no mesh, or bounds entirely outside the view are left out.
#include <vector>

#include "engine/render/Matrix4x4.h"
#include "engine/ui/Color.h"

namespace Engine {

class Camera;
class Mesh;
class MeshRenderer;

/// One mesh to draw with its resolved matrices and material.
struct SurfaceDraw {
    const Mesh* mesh = nullptr;              ///< The mesh (kept alive by its renderer for the frame).
    const MeshRenderer* renderer = nullptr;  ///< Where it came from.
    Matrix4x4 model;                         ///< Mesh → world.
    Matrix4x4 normalMatrix;                  ///< Mesh normals → world (upper 3×3 used).
    Color color;                             ///< Material colour with alpha.
    bool unlit = false;                      ///< Draw the flat colour.
    float distance = 0.f;                    ///< Distance along the view axis (metres), for sorting.
};

/// The frame's scene description. Reused frame to frame: Build clears and refills without freeing.
struct RenderList {
    const Camera* camera = nullptr;  ///< The current camera; nullptr when none (the frame is just the sky).
    Matrix4x4 view;                  ///< World → camera.
    Matrix4x4 projection;            ///< Camera → clip.
    Matrix4x4 viewProjection;        ///< World → clip.
    Vector3 cameraPosition;          ///< Camera position in the world.
    Color clearTop;                  ///< Clear colour at the top of the frame.
    Color clearBottom;               ///< Clear colour at the bottom (differs for a sky gradient).
    Vector3 toLight{0.f, 1.f, 0.f};  ///< Unit world direction towards the light.
    Color lightColor = Color::Black();  ///< Light colour × intensity (black without a light).
    Color ambient;                   ///< Ambient light.
    std::vector<SurfaceDraw> opaque;       ///< Opaque surfaces, front to back.
    std::vector<SurfaceDraw> transparent;  ///< Transparent surfaces, back to front.

    /// Gathers the current scene for a target of width / height `aspect`. Main thread.
    void Build(float aspect);
};

}  // namespace Engine
