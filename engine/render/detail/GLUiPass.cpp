/*
 * Draws a UiMesh by uploading its vertices in one go and then issuing one draw call per non-empty
 * batch. Plain quads, sprites and text share one shader; the bound texture and two uniforms make
 * the difference. SpriteTexture and AtlasTexture cache textures by sprite name and by font
 * address, and upload again when the revision, generation or size they remember no longer matches.
 * Init must have succeeded before Draw, and the images, names and fonts the batches point to must
 * still be alive during it.
 */
#include "engine/render/detail/GLUiPass.h"

#include <cstddef>

#include "engine/render/Font.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/Sprites.h"

namespace Engine::detail {
namespace {

// uTexScale brings atlas coordinates from texels to 0..1 and is 1 for the other sources. The three
// locations must match the attribute pointers set in Init.
const char* const UI_VS = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
uniform vec2 uTexScale;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv * uTexScale;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// Sprites multiply their texels by the colour; glyph atlases hold coverage in red, used as alpha.
const char* const UI_FS = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uCoverage;
out vec4 oColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    oColor = vColor * mix(t, vec4(1.0, 1.0, 1.0, t.r), uCoverage);
}
)";

GLuint MakeTexture(GLenum internalFormat, GLenum format, int width, int height, const void* pixels, bool smooth) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows are tightly packed. The GL default of 4 expects each row padded to a multiple of four
    // bytes, which would skew a one-byte-per-pixel atlas of another width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 is supplied, so the filter must not use mipmaps; with GL's default minifying
    // filter the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    // Clamping keeps linear filtering at an edge from mixing in texels of the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

}  // namespace

GLUiPass::~GLUiPass() {
    for (auto& [name, t] : m_sprites) glDeleteTextures(1, &t.id);
    for (auto& [font, t] : m_atlases) glDeleteTextures(1, &t.id);
    if (m_white != 0) glDeleteTextures(1, &m_white);
    if (m_vbo != 0) glDeleteBuffers(1, &m_vbo);
    if (m_vao != 0) glDeleteVertexArrays(1, &m_vao);
}

bool GLUiPass::Init(const GLFlavour& flavour, std::string* error) {
    if (!m_program.Build(flavour, UI_VS, UI_FS, error)) return false;
    m_uProjection = m_program.Uniform("uProjection");
    m_uTexScale = m_program.Uniform("uTexScale");
    m_uCoverage = m_program.Uniform("uCoverage");
    m_uTexture = m_program.Uniform("uTexture");
    const uint8_t white[4] = {255, 255, 255, 255};
    // One white texel lets untextured quads use the same shader: the vertex colour times 1 is
    // unchanged.
    m_white = MakeTexture(GL_RGBA8, GL_RGBA, 1, 1, white, false);
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glEnableVertexAttribArray(0);
    // Each attribute starts at the named field and reads on from there, so x y, u v and r g b a
    // must stay adjacent and in this order in UiVertex. The pointers refer to the buffer object,
    // so Draw can resize its storage without setting them again.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, r)));
    glBindVertexArray(0);
    return true;
}

GLuint GLUiPass::SpriteTexture(const UiBatch& batch) {
    if (batch.image == nullptr || batch.spriteName == nullptr) return m_white;
    const uint64_t revision = Sprites::Revision(*batch.spriteName);
    // Creates the entry on first use; an id of 0 then leads to the upload below.
    Texture& t = m_sprites[*batch.spriteName];
    // Changed pixels are noticed only through the revision counter, so replacing an image has to
    // raise it.
    if (t.id == 0 || t.revision != revision) {
        if (t.id != 0) glDeleteTextures(1, &t.id);
        t.id = MakeTexture(GL_RGBA8, GL_RGBA, batch.image->width, batch.image->height, batch.image->pixels.data(), true);
        t.revision = revision;
    }
    return t.id;
}

GLuint GLUiPass::AtlasTexture(Font& font) {
    Texture& t = m_atlases[&font];
    // A new generation or size replaces the whole texture; otherwise only the rows changed since
    // the last upload are sent.
    if (t.id == 0 || t.revision != font.atlasGeneration() || t.size != font.atlasSize()) {
        if (t.id != 0) glDeleteTextures(1, &t.id);
        t.id = MakeTexture(GL_R8, GL_RED, font.atlasSize(), font.atlasSize(), font.atlasPixels().data(), true);
        t.revision = font.atlasGeneration();
        t.size = font.atlasSize();
        font.ClearDirty();
    } else if (font.dirtyBegin() < font.dirtyEnd()) {
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const int rows = font.dirtyEnd() - font.dirtyBegin();
        // The dirty rows are a half-open range. For rows 64 to 96 of an atlas 512 wide, this sends
        // 32 rows starting at byte 64 * 512 = 32768.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, font.dirtyBegin(), font.atlasSize(), rows, GL_RED, GL_UNSIGNED_BYTE,
                        &font.atlasPixels()[static_cast<size_t>(font.dirtyBegin()) * font.atlasSize()]);
        // Marks the rows as sent; without this they would be uploaded again for every later batch
        // of this font.
        font.ClearDirty();
    }
    return t.id;
}

void GLUiPass::Draw(const UiMesh& mesh, float width, float height) {
    if (mesh.vertices.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_program.id());
    // Maps pixels with the origin at the bottom-left to clip space, the same coordinates UiMesh
    // emits.
    const Matrix4x4 projection = Matrix4x4::Ortho(0.f, width, 0.f, height, -1.f, 1.f);
    glUniformMatrix4fv(m_uProjection, 1, GL_FALSE, projection.m);
    glUniform1i(m_uTexture, 0);
    // Unit 0 has to be active before the loop, because the texture helpers bind to whichever unit
    // is active.
    glActiveTexture(GL_TEXTURE0);

    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    const size_t bytes = mesh.vertices.size() * sizeof(UiVertex);
    if (bytes > m_vboCapacity) {
        // Reserves twice the need so that a slowly growing UI rarely reallocates: 1000 bytes
        // reserve 2000, enough for later frames up to that size.
        m_vboCapacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vboCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), mesh.vertices.data());

    for (const UiBatch& b : mesh.batches) {
        // A batch can be empty, for instance after an image filled to 0.
        if (b.count == 0) continue;
        GLuint texture = m_white;
        float scale = 1.f;
        float coverage = 0.f;
        if (b.source == UiBatch::Source::Sprite) {
            texture = SpriteTexture(b);
        } else if (b.source == UiBatch::Source::Glyphs && b.font != nullptr) {
            texture = AtlasTexture(*b.font);
            // Glyph coordinates are texels: 256 in an atlas of 512 becomes 0.5.
            scale = 1.f / static_cast<float>(b.font->atlasSize());
            // Makes the shader take alpha from the red channel and colour from the vertex alone:
            // red 0.5 with vertex alpha 0.8 gives alpha 0.4.
            coverage = 1.f;
        }
        // Needed even after the lookups above, since a cached texture is returned without being
        // bound.
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform2f(m_uTexScale, scale, scale);
        glUniform1f(m_uCoverage, coverage);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Depth writes are turned back on because a later depth clear would otherwise have no effect.
    glDepthMask(GL_TRUE);
}

}  // namespace Engine::detail
