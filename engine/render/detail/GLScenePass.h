#pragma once
// The 3D part of a GL frame: the sky gradient, then the RenderList's opaque and transparent surfaces with
// the lit colour material. Meshes are uploaded on first use and kept per mesh id until the mesh is gone.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/RenderList.h"
#include "engine/render/detail/GLUtil.h"

namespace Engine {
class Mesh;
}

namespace Engine::detail {

/// GPU side of the scene: programs, mesh buffers, the sky. Main thread, with the context current.
/// Ownership: owns its GL programs, vertex arrays and buffers.
class GLScenePass {
public:
    ~GLScenePass();
    /// Compiles the programs. False with a reason on failure.
    bool Init(const GLFlavour& flavour, std::string* error);
    /// Draws `list` into the bound framebuffer (viewport already set; colour and depth cleared here).
    void Draw(const RenderList& list);
    /// Frees buffers of meshes no renderer holds any more (call now and then).
    void Sweep();
    /// Meshes resident on the GPU.
    int residentMeshes() const { return static_cast<int>(m_meshes.size()); }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        std::weak_ptr<const Mesh> source;
    };
    const GpuMesh& Upload(const SurfaceDraw& draw);
    void DrawSurfaces(const RenderList& list, const std::vector<SurfaceDraw>& surfaces);

    GLProgram m_lit;
    GLProgram m_sky;
    GLint m_uMvp = -1, m_uNormal = -1, m_uColor = -1, m_uToLight = -1, m_uLight = -1, m_uAmbient = -1, m_uUnlit = -1;
    GLint m_uSkyTop = -1, m_uSkyBottom = -1;
    GLuint m_emptyVao = 0;
    std::unordered_map<uint64_t, GpuMesh> m_meshes;
};

}  // namespace Engine::detail
