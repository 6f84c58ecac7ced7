#pragma once
// Small OpenGL helpers shared by the GL passes: shader programs written once for both desktop GL 3.3
// core and GLES 3.0 (the version line is prepended here), and error draining.
#include <epoxy/gl.h>

#include <string>

namespace Engine::detail {

/// Which GL flavour the context speaks; decides the shader version line.
struct GLFlavour {
    bool es = false;  ///< True for OpenGL ES 3.
};

/// A linked shader program. Move-only; deletes the program with it. Needs a current context.
/// Ownership: owns the GL program object.
class GLProgram {
public:
    GLProgram() = default;
    ~GLProgram();
    GLProgram(GLProgram&& other) noexcept;
    GLProgram& operator=(GLProgram&& other) noexcept;
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    /// Compiles and links `vertex` and `fragment` (bodies without a #version line). False, with the
    /// compiler's log in `error`, on failure.
    bool Build(const GLFlavour& flavour, const char* vertex, const char* fragment, std::string* error);
    /// The GL name (0 before Build).
    GLuint id() const { return m_id; }
    /// Location of a uniform (-1 when the program has none of that name).
    GLint Uniform(const char* name) const { return glGetUniformLocation(m_id, name); }

private:
    GLuint m_id = 0;
};

/// Reads and clears every pending GL error. Answers how many there were; the first is put in `first`.
int DrainGLErrors(GLenum* first = nullptr);
/// "GL_INVALID_OPERATION" and friends.
const char* GLErrorName(GLenum error);

}  // namespace Engine::detail
