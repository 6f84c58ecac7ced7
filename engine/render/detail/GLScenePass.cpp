/*
 * Clears the frame and draws background and surfaces with two shader programs. Init has to succeed
 * before Draw, since it builds the programs and looks up the uniform locations used later. Draw
 * sets the GL state for each stage and passes the surface lists to DrawSurfaces, which gets vertex
 * arrays from the cache behind Upload. That cache holds weak references, so it doesn't keep meshes
 * alive; Sweep removes the entries whose mesh has died.
 */
#include "engine/render/detail/GLScenePass.h"

#include <cstddef>

#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace Engine::detail {
namespace {

// Locations 0 and 1 must match the attribute pointers set in Upload. The normal may leave here at
// any length, as the fragment shader normalizes it after interpolation.
const char* const LIT_VS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat3 uNormal;
out vec3 vNormal;
void main() {
    vNormal = uNormal * aNormal;
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

// Lambert diffuse from one directional light plus ambient; a small wrap term keeps the unlit side of
// round shapes from going flat.
const char* const LIT_FS = R"(
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLight;
uniform vec3 uAmbient;
uniform float uUnlit;
out vec4 oColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uToLight) * 0.9 + 0.1, 0.0);
    vec3 lit = uColor.rgb * (uAmbient + uLight * diffuse);
    oColor = vec4(mix(lit, uColor.rgb, uUnlit), uColor.a);
}
)";

// One triangle covering the screen, coloured from the bottom colour to the top colour.
const char* const SKY_VS = R"(
out float vHeight;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vHeight = p.y;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The sky triangle's corners land at (-1,-1), (3,-1) and (-1,3) with heights 0, 0 and 2, so
// vHeight runs from 0 at the bottom of the screen to 1 at the top and the rest falls outside.
const char* const SKY_FS = R"(
in float vHeight;
uniform vec4 uTop;
uniform vec4 uBottom;
out vec4 oColor;
void main() { oColor = mix(uBottom, uTop, clamp(vHeight, 0.0, 1.0)); }
)";

}  // namespace

GLScenePass::~GLScenePass() {
    for (auto& [id, m] : m_meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    if (m_emptyVao != 0) glDeleteVertexArrays(1, &m_emptyVao);
}

bool GLScenePass::Init(const GLFlavour& flavour, std::string* error) {
    if (!m_lit.Build(flavour, LIT_VS, LIT_FS, error)) return false;
    if (!m_sky.Build(flavour, SKY_VS, SKY_FS, error)) return false;
    m_uMvp = m_lit.Uniform("uMvp");
    m_uNormal = m_lit.Uniform("uNormal");
    m_uColor = m_lit.Uniform("uColor");
    m_uToLight = m_lit.Uniform("uToLight");
    m_uLight = m_lit.Uniform("uLight");
    m_uAmbient = m_lit.Uniform("uAmbient");
    m_uUnlit = m_lit.Uniform("uUnlit");
    m_uSkyTop = m_sky.Uniform("uTop");
    m_uSkyBottom = m_sky.Uniform("uBottom");
    // The sky shader builds its vertices from gl_VertexID and reads no attributes, but core
    // profile GL still wants a vertex array bound for a draw.
    glGenVertexArrays(1, &m_emptyVao);
    return true;
}

const GLScenePass::GpuMesh& GLScenePass::Upload(const SurfaceDraw& draw) {
    auto it = m_meshes.find(draw.mesh->id());
    // A known id returns the existing buffers without looking at the mesh data, so changed
    // vertices under the same id are not uploaded. The reference stays valid while other meshes
    // are added, until Sweep erases the entry.
    if (it != m_meshes.end()) return it->second;
    const Mesh& mesh = *draw.mesh;
    GpuMesh g;
    g.source = draw.renderer->mesh();
    g.indexCount = static_cast<GLsizei>(mesh.indices().size());
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(MeshVertex)),
                 mesh.vertices().data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it has to be made while g.vao is bound;
    // DrawSurfaces then binds only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)),
                 mesh.indices().data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    // Unbound so that a later index buffer binding can't alter this mesh's vertex array.
    glBindVertexArray(0);
    return m_meshes.emplace(mesh.id(), g).first->second;
}

void GLScenePass::Sweep() {
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            // erase returns the next entry, so the loop advances by itself only when nothing was
            // removed.
            it = m_meshes.erase(it);
        } else {
            ++it;
        }
    }
}

void GLScenePass::DrawSurfaces(const RenderList& list, const std::vector<SurfaceDraw>& surfaces) {
    for (const SurfaceDraw& d : surfaces) {
        const GpuMesh& g = Upload(d);
        const Matrix4x4 mvp = list.viewProjection * d.model;
        // The upper-left 3 by 3 of a column-major 4 by 4 matrix: each column gives three values,
        // and the fourth (indices 3, 7 and 11) is skipped.
        const float normal[9] = {d.normalMatrix.m[0], d.normalMatrix.m[1], d.normalMatrix.m[2],
                                 d.normalMatrix.m[4], d.normalMatrix.m[5], d.normalMatrix.m[6],
                                 d.normalMatrix.m[8], d.normalMatrix.m[9], d.normalMatrix.m[10]};
        glUniformMatrix4fv(m_uMvp, 1, GL_FALSE, mvp.m);
        glUniformMatrix3fv(m_uNormal, 1, GL_FALSE, normal);
        glUniform4f(m_uColor, d.color.r, d.color.g, d.color.b, d.color.a);
        glUniform1f(m_uUnlit, d.unlit ? 1.f : 0.f);
        glBindVertexArray(g.vao);
        // The null pointer means offset 0 in the index buffer recorded by the vertex array.
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
    }
}

void GLScenePass::Draw(const RenderList& list) {
    // glClear obeys the depth mask; with writes off, the old depth values would survive and hide
    // new surfaces.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    const Color& top = list.clearTop;
    const Color& bottom = list.clearBottom;
    glClearColor(bottom.r, bottom.g, bottom.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With equal colours the clear has already painted the whole background.
    if (!(top == bottom)) {
        // Disabling the test also stops depth writes, so the sky leaves the cleared depth alone
        // and cannot hide a surface.
        glDisable(GL_DEPTH_TEST);
        glUseProgram(m_sky.id());
        glUniform4f(m_uSkyTop, top.r, top.g, top.b, 1.f);
        glUniform4f(m_uSkyBottom, bottom.r, bottom.g, bottom.b, 1.f);
        glBindVertexArray(m_emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    // Without a camera the frame ends with the background.
    if (list.camera == nullptr) return;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Mesh triangles wind clockwise seen from outside (Mesh.h); after the mirror into GL's camera space
    // that is GL's clockwise too.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glUseProgram(m_lit.id());
    // The shader uses this in a dot product as it is, so it must be a unit vector pointing towards
    // the light. Diffuse is then 1 for a surface facing the light, 0.1 for one side-on, and
    // reaches 0 slightly beyond that.
    glUniform3f(m_uToLight, list.toLight.x, list.toLight.y, list.toLight.z);
    glUniform3f(m_uLight, list.lightColor.r, list.lightColor.g, list.lightColor.b);
    glUniform3f(m_uAmbient, list.ambient.r, list.ambient.g, list.ambient.b);
    // Opaque surfaces go first and write depth, so transparent ones behind them fail the depth
    // test.
    DrawSurfaces(list, list.opaque);

    if (!list.transparent.empty()) {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that it adds up as coverage: 0.5 drawn over 1 gives 0.5 + 1
        // * 0.5 = 1, where the colour factors would leave 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are tested against depth but don't write it, so they can't cut each
        // other out; their order in the list decides how they layer.
        glDepthMask(GL_FALSE);
        DrawSurfaces(list, list.transparent);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}

}  // namespace Engine::detail
