/*
 * Turns shader source into linked GL programs and reads back GL's error state. Build compiles both
 * stages through Compile, links them and keeps the result in m_id, which the destructor and move
 * assignment delete when it is non-zero. A failure comes back as false with a prefixed log in the
 * optional error string, and the shaders and program made on the way are deleted.
 */
#include "engine/render/detail/GLUtil.h"

#include <utility>

namespace Engine::detail {
namespace {

// Returns 0 on failure, a name GL never gives to a real shader, so the result doubles as the
// success flag.
GLuint Compile(GLenum stage, const std::string& source, std::string* error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        if (error) *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLProgram::~GLProgram() {
    if (m_id != 0) glDeleteProgram(m_id);
}

// Zeroing the source leaves one owner, so the program is deleted once.
GLProgram::GLProgram(GLProgram&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}

GLProgram& GLProgram::operator=(GLProgram&& other) noexcept {
    // Without this check a self-move would delete the program and then keep its dead name.
    if (this != &other) {
        if (m_id != 0) glDeleteProgram(m_id);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

bool GLProgram::Build(const GLFlavour& flavour, const char* vertex, const char* fragment, std::string* error) {
    // GLSL wants #version ahead of any other code, so the header goes in front of the body; ES
    // fragment shaders also have no default float precision.
    const std::string header = flavour.es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    const GLuint vs = Compile(GL_VERTEX_SHADER, header + vertex, error);
    if (vs == 0) return false;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, header + fragment, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The shaders are still attached, so this only marks them; GL frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        if (error) *error = std::string("link: ") + log;
        glDeleteProgram(program);
        return false;
    }
    // The old program goes only after a successful link, so a failed rebuild leaves the previous
    // one usable.
    if (m_id != 0) glDeleteProgram(m_id);
    m_id = program;
    return true;
}

int DrainGLErrors(GLenum* first) {
    int count = 0;
    // The cap of 64 ends the loop even if the context reports errors without end.
    for (GLenum e = glGetError(); e != GL_NO_ERROR && count < 64; e = glGetError()) {
        if (count == 0 && first) *first = e;
        ++count;
    }
    return count;
}

const char* GLErrorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        default: return "GL error";
    }
}

}  // namespace Engine::detail
