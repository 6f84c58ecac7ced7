#pragma once
// The UI part of a GL frame: uploads the frame's UiMesh into one streaming vertex buffer and draws its
// batches over the scene with alpha blending. Sprite textures are uploaded on first use (again when the
// sprite is re-registered); glyph atlases follow their font's dirty rows.
#include <map>
#include <string>
#include <unordered_map>

#include "engine/render/UiMesh.h"
#include "engine/render/detail/GLUtil.h"

namespace Engine::detail {

/// GPU side of the UI. Main thread, with the context current.
/// Ownership: owns its program, buffers and textures (not the fonts or sprite images).
class GLUiPass {
public:
    ~GLUiPass();
    /// Compiles the program, makes the white texture. False with a reason on failure.
    bool Init(const GLFlavour& flavour, std::string* error);
    /// Draws `mesh` over the bound framebuffer; the UI space is `width` × `height` pixels.
    void Draw(const UiMesh& mesh, float width, float height);

private:
    struct Texture {
        GLuint id = 0;
        uint64_t revision = 0;  // sprites: Sprites::Revision; atlases: the font's generation
        int size = 0;
    };
    GLuint SpriteTexture(const UiBatch& batch);
    GLuint AtlasTexture(Font& font);

    GLProgram m_program;
    GLint m_uProjection = -1, m_uTexScale = -1, m_uCoverage = -1, m_uTexture = -1;
    GLuint m_vao = 0, m_vbo = 0;
    size_t m_vboCapacity = 0;
    GLuint m_white = 0;
    std::map<std::string, Texture> m_sprites;
    std::unordered_map<const Font*, Texture> m_atlases;
};

}  // namespace Engine::detail
