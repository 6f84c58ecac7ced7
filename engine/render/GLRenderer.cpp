// The GL renderer module: GLRenderer's implementation over SDL2 and libepoxy, built as libbonk_gl.so and
// loaded by GLRenderer::Create (GLModule.cpp) the first time a window is wanted. Everything of the engine it
// uses is the program's own (the program exports the engine's symbols to it).
#include "engine/render/GLRenderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Font.h"
#include "engine/render/RenderList.h"
#include "engine/render/UiMesh.h"
#include "engine/render/WindowEvents.h"
#include "engine/render/detail/GLScenePass.h"
#include "engine/render/detail/GLUiPass.h"
#include "engine/ui/UISystem.h"

namespace Engine {
namespace {

// Counted in frames Render has finished, so ten seconds holds at 60 frames a second. At 30 it
// takes twenty, and while the window is minimised the count stands still.
constexpr int SWEEP_EVERY_FRAMES = 600;  // free GPU copies of dropped meshes every ~10 s
// Compared with the running total of errors, not with the number of log lines: if every check
// finds 3 errors, the totals 0, 3 and 6 are logged and from 9 on only the count grows.
constexpr int MAX_LOGGED_GL_ERRORS = 8;

void LogError(const std::string& text) { Log::Write(LogSeverity::Error, "Render", text); }

/// Converts SDL's events for one window into WindowEvents.
bool Translate(const SDL_Event& ev, uint32_t windowId, SDL_Window* window, WindowEvent& out) {
    using T = WindowEvent::Type;
    // The result tells PumpEvents whether `out` was filled; on false the event is dropped and
    // never reaches the router. Only window events are compared with the window's id.
    switch (ev.type) {
        // SDL by default also sends SDL_QUIT once the last window is closed, so one click on the
        // close button can produce two CloseRequested events.
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            out.type = T::CloseRequested;
            return true;
        case SDL_APP_WILLENTERBACKGROUND:
            out.type = T::EnterBackground;
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            out.type = T::EnterForeground;
            return true;
        case SDL_APP_LOWMEMORY:
            out.type = T::LowMemory;
            return true;
        case SDL_WINDOWEVENT:
            if (ev.window.windowID != windowId) return false;
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: out.type = T::FocusLost; return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = T::FocusGained; return true;
                case SDL_WINDOWEVENT_CLOSE: out.type = T::CloseRequested; return true;
                // SDL sends this for every change of size, whether by the user or by a call, while
                // SDL_WINDOWEVENT_RESIZED covers only the former. Both sizes are queried because
                // they differ on a high-DPI display: a 1280x720 window may have 2560x1440 pixels.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.type = T::Resized;
                    SDL_GetWindowSize(window, &out.width, &out.height);
                    SDL_GL_GetDrawableSize(window, &out.pixelWidth, &out.pixelHeight);
                    return true;
                default: return false;
            }
        case SDL_KEYDOWN:
            // A held key repeats its key-down event; only the first press counts, so holding F12
            // takes one picture.
            if (ev.key.repeat != 0) return false;
            // SDLK_AC_BACK is the Android back button; Escape stands in for it on a keyboard.
            if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) {
                out.type = T::BackKey;
                return true;
            }
            if (ev.key.keysym.sym == SDLK_F12) {
                out.type = T::ScreenshotKey;
                return true;
            }
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as synthetic mouse events; the finger events carry them.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return false;
            out.type = ev.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp;
            // Mouse positions are in window coordinates from the top-left corner, not in drawable
            // pixels.
            out.x = static_cast<float>(ev.button.x);
            out.y = static_cast<float>(ev.button.y);
            return true;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return false;
            out.type = T::MouseMove;
            out.x = static_cast<float>(ev.motion.x);
            out.y = static_cast<float>(ev.motion.y);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // The mirror image of the mouse filter above: finger events that SDL makes up from the
            // mouse are dropped, or one click would arrive twice.
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            out.type = ev.type == SDL_FINGERDOWN ? T::FingerDown : (ev.type == SDL_FINGERUP ? T::FingerUp : T::FingerMove);
            // SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse
            // positions above; they are passed on unscaled.
            out.x = ev.tfinger.x;
            out.y = ev.tfinger.y;
            out.fingerId = static_cast<int64_t>(ev.tfinger.fingerId);
            return true;
        default:
            return false;
    }
}

/// Lets the input slot pump the window (no frame of delay between an SDL event and Input).
class PumpDriver : public InputDriver {
public:
    explicit PumpDriver(GLRenderer& renderer) : m_renderer(renderer) {}
    void Pump() override { m_renderer.PumpEvents(); }

private:
    // The renderer owns this driver through Impl, so the reference stays valid for the driver's
    // whole life.
    GLRenderer& m_renderer;
};

}  // namespace

/// The renderer over an SDL window and its GL context.
class GLWindowRenderer final : public GLRenderer {
public:
    struct Impl;
    explicit GLWindowRenderer(std::unique_ptr<Impl> impl);
    ~GLWindowRenderer() override;
    static std::unique_ptr<GLRenderer> Open(const GLRendererOptions& options, std::string* error);

    void ConnectInput(InputSystem& input) override;
    void PollInput() override;
    void Render() override;
    bool CaptureFrame(PixelImage& out) override;
    std::string description() const override;
    bool gles() const override;
    int glErrorCount() const override;
    int drawableWidth() const override;
    int drawableHeight() const override;
    void Finish() override;
    void PumpEvents() override;
    WindowEventRouter& events() override;
    std::string SaveTimestampedScreenshot() override;

private:
    std::unique_ptr<Impl> m_impl;
};

// Everything the window renderer holds. Open fills it step by step, and it can be destroyed
// half-filled; the window and the context are released by its owner, not here.
struct GLWindowRenderer::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    uint32_t windowId = 0;
    bool es = false;
    std::string description;
    std::string screenshotFolder;
    detail::GLScenePass scene;
    detail::GLUiPass ui;
    RenderList list;
    UiMesh uiMesh;
    WindowEventRouter router;
    std::unique_ptr<PumpDriver> driver;
    // The off-screen target each frame is drawn into; 0 means not created.
    GLuint fbo = 0, colour = 0, depth = 0;
    int targetWidth = 0, targetHeight = 0;
    // True while the target holds a complete frame. It guards both showing the frame again and
    // capturing it, and goes back to false when the target is recreated, since new storage has
    // undefined contents.
    bool haveFrame = false;
    int glErrors = 0;

    // Makes the context current before the body and the destructors of the scene and UI passes,
    // which run after the body, release their resources. The context is null when Open failed, and
    // then no GL call is made here.
    ~Impl() {
        if (context != nullptr) {
            SDL_GL_MakeCurrent(window, context);
            DeleteTarget();
        }
    }

    void DeleteTarget() {
        if (fbo != 0) glDeleteFramebuffers(1, &fbo);
        if (colour != 0) glDeleteRenderbuffers(1, &colour);
        if (depth != 0) glDeleteRenderbuffers(1, &depth);
        // Zeroed names let DeleteTarget run again without harm and tell EnsureTarget to build a
        // new target.
        fbo = colour = depth = 0;
    }

    bool EnsureTarget(int width, int height) {
        // The usual case: the size has not changed, so the target and the last frame in it are
        // kept.
        if (fbo != 0 && width == targetWidth && height == targetHeight) return true;
        DeleteTarget();
        targetWidth = width;
        targetHeight = height;
        haveFrame = false;
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            LogError("frame target " + std::to_string(width) + "x" + std::to_string(height) + " incomplete (status " +
                     std::to_string(status) + ")");
            return false;
        }
        return true;
    }

    /// Copies the finished frame to the window and swaps.
    void Present() {
        // Needs the context to be current; both callers see to that. The target keeps its picture
        // after the swap, while the window's back buffer is undefined by then, which is why the
        // frame can be shown again or captured later.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, targetWidth, targetHeight, 0, 0, targetWidth, targetHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        SDL_GL_SwapWindow(window);
        CheckErrors("presenting");
    }

    void CheckErrors(const char* where) {
        GLenum first = GL_NO_ERROR;
        const int n = detail::DrainGLErrors(&first);
        if (n == 0) return;
        if (glErrors < MAX_LOGGED_GL_ERRORS) {
            LogError(std::string(detail::GLErrorName(first)) + " (" + std::to_string(n) + " errors) in " + where);
        }
        // Added after the test above, so a batch that crosses the limit is still logged;
        // glErrorCount reports errors beyond it too.
        glErrors += n;
    }
};

namespace {

/// Picks a window size: the requested one, shrunk (keeping its shape) to fit the display's usable area.
void FitToDisplay(int& width, int& height) {
    // The offscreen and dummy drivers have no real screen to fit, so the requested size stands.
    // SDL reports a driver only after video has been initialised, hence the call after
    // SDL_InitSubSystem in Open.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const float margin = 0.92f;  // leave room for the title bar and window borders
    // The smallest factor wins, and 1 keeps a window from being enlarged. For 1920x1080 on a
    // usable area of 1366x728 the factors are about 0.655 and 0.620, which gives 1190x669.
    const float scale = std::min({1.f, usable.w * margin / static_cast<float>(width), usable.h * margin / static_cast<float>(height)});
    if (scale < 1.f) {
        width = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
        height = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
        Log::Write(LogSeverity::Message, "Render",
                   "window shrunk to " + std::to_string(width) + "x" + std::to_string(height) + " to fit the display");
    }
}

}  // namespace

// Starts SDL video, tries the two kinds of context in turn, sets up the draw passes, and finally
// ties the router and the input driver to the finished renderer. Each failure exit first undoes
// what was acquired so far, then logs the reason, copies it to `error` if given, and returns
// nullptr.
std::unique_ptr<GLRenderer> GLWindowRenderer::Open(const GLRendererOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<GLRenderer> {
        LogError(why);
        if (error) *error = why;
        return nullptr;
    };
    // Must come before SDL_InitSubSystem, which picks the driver. Override priority beats the
    // SDL_VIDEODRIVER environment variable.
    if (!options.videoDriver.empty()) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, options.videoDriver.c_str(), SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse stays a mouse
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return fail(std::string("SDL video unavailable: ") + SDL_GetError());
    }
    auto impl = std::make_unique<Impl>();
    // At least 1, because FitToDisplay divides by both.
    int width = std::max(1, options.width), height = std::max(1, options.height);
    FitToDisplay(width, height);

    struct Attempt {
        bool es;
        int major, minor;
    };
    const Attempt desktop{false, 3, 3}, mobile{true, 3, 0};
    // The preferred kind comes first and the other is the fallback.
    const Attempt attempts[] = {options.preferGLES ? mobile : desktop, options.preferGLES ? desktop : mobile};
    std::string reasons;
    for (const Attempt& a : attempts) {
        // SDL reads these attributes when it creates the window as well as the context, so they
        // are set before both, and each attempt gets a new window.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // depth lives in the off-screen target
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
        if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
        SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              width, height, flags);
        if (window == nullptr) {
            reasons += std::string(" window: ") + SDL_GetError() + ";";
            continue;
        }
        SDL_GLContext context = SDL_GL_CreateContext(window);
        // epoxy needs a current context, which SDL_GL_CreateContext has just made. It answers
        // major times ten plus minor: 4.6 gives 46 and passes the desktop minimum of 33, while 3.1
        // gives 31 and is turned down.
        const int version = context != nullptr ? epoxy_gl_version() : 0;
        if (context == nullptr || version < a.major * 10 + a.minor) {
            // The SDL error is copied before the clean-up calls below, which could replace it.
            reasons += std::string(a.es ? " GLES " : " GL ") + std::to_string(a.major) + "." + std::to_string(a.minor) +
                       ": " + (context == nullptr ? SDL_GetError() : "version " + std::to_string(version)) + ";";
            if (context != nullptr) SDL_GL_DeleteContext(context);
            SDL_DestroyWindow(window);
            continue;
        }
        impl->window = window;
        impl->context = context;
        impl->es = a.es;
        break;
    }
    if (impl->context == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("no OpenGL 3.3 core or OpenGL ES 3.0 context:" + reasons);
    }
    // -1 asks for adaptive vsync, where a late frame is shown at once instead of waiting for the
    // next refresh. Drivers without it refuse, and plain vsync is used.
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!options.vsync) SDL_GL_SetSwapInterval(0);

    auto str = [](GLenum name) {
        // glGetString may return null, from which a std::string must not be built.
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    impl->description = str(GL_VERSION) + " on " + str(GL_RENDERER) + " (SDL " + SDL_GetCurrentVideoDriver() + ")";
    impl->windowId = SDL_GetWindowID(impl->window);
    impl->screenshotFolder = options.screenshotFolder.empty() ? "." : options.screenshotFolder;
    impl->router.pauseOnFocusLoss = options.pauseOnFocusLoss;

    const detail::GLFlavour flavour{impl->es};
    std::string why;
    if (!impl->scene.Init(flavour, &why) || !impl->ui.Init(flavour, &why)) {
        SDL_GL_DeleteContext(impl->context);
        SDL_DestroyWindow(impl->window);
        // Impl is destroyed when this function returns; the null keeps its destructor from making
        // a deleted context current.
        impl->context = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("GL programs failed: " + why);
    }
    // Gives the router its starting sizes; after this they come only with Resized events.
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(impl->window, &w, &h);
    SDL_GL_GetDrawableSize(impl->window, &pw, &ph);
    impl->router.SetSize(w, h, pw, ph);
    impl->router.SetSafeAreaInsets(options.safeAreaInsets[0], options.safeAreaInsets[1], options.safeAreaInsets[2],
                                   options.safeAreaInsets[3]);
    Log::Write(LogSeverity::Message, "Render", "window " + std::to_string(pw) + "x" + std::to_string(ph) + ", " + impl->description);

    auto renderer = std::make_unique<GLWindowRenderer>(std::move(impl));
    // The callback and the driver need the finished renderer, so they are set last. Both live
    // inside its Impl and cannot outlive the pointer they hold.
    GLWindowRenderer* raw = renderer.get();
    raw->m_impl->router.onScreenshot = [raw] { raw->SaveTimestampedScreenshot(); };
    raw->m_impl->driver = std::make_unique<PumpDriver>(*raw);
    return renderer;
}

GLWindowRenderer::GLWindowRenderer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

GLWindowRenderer::~GLWindowRenderer() {
    // Copied out because both are still needed after Impl is gone.
    SDL_Window* window = m_impl->window;
    SDL_GLContext context = m_impl->context;
    SDL_GL_MakeCurrent(window, context);
    m_impl.reset();  // GPU resources go while the context is still current
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Passes a raw pointer; Impl keeps ownership, so the pointer is good only while this renderer
// lives.
void GLWindowRenderer::ConnectInput(InputSystem& input) { input.AddDriver(m_impl->driver.get()); }

// Takes the same path as PumpDriver. Polling removes events from the queue, so using both handles
// no event twice.
void GLWindowRenderer::PollInput() { PumpEvents(); }

void GLWindowRenderer::PumpEvents() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) {
        // While the App is paused nothing is drawn; show the last frame again when the window needs it.
        if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED && m_impl->haveFrame) {
            SDL_GL_MakeCurrent(m_impl->window, m_impl->context);
            m_impl->Present();
        }
        // Fresh for each event, so fields that Translate leaves alone never carry values over from
        // the previous one.
        WindowEvent we;
        if (Translate(ev, m_impl->windowId, m_impl->window, we)) m_impl->router.Handle(we);
    }
}

void GLWindowRenderer::Render() {
    Impl& s = *m_impl;
    SDL_GL_MakeCurrent(s.window, s.context);
    int width = 0, height = 0;
    // Asked anew each frame, so the target follows a resize even before its event has been
    // handled.
    SDL_GL_GetDrawableSize(s.window, &width, &height);
    if (width <= 0 || height <= 0) return;  // minimised
    if (!s.EnsureTarget(width, height)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glViewport(0, 0, width, height);

    // The list is built first because both passes depend on it: the scene draws it, and the UI
    // mesh uses its camera.
    s.list.Build(static_cast<float>(width) / static_cast<float>(height));
    s.scene.Draw(s.list);
    if (UISystem* ui = UISystem::Current()) {
        // Must precede the UI mesh build: emptying an overflowed atlas afterwards would leave the
        // new glyph quads pointing at texels that are gone.
        Font::BeginFrameAll();
        s.uiMesh.Build(ui->drawList(), s.list.camera);
        s.ui.Draw(s.uiMesh, static_cast<float>(ScreenInfo::width()), static_cast<float>(ScreenInfo::height()));
    }
    s.CheckErrors("drawing");
    s.Present();
    s.haveFrame = true;
    // Reached only by frames that were presented, and counted before the sweep test so that the
    // test sees this frame.
    CountFrame();
    if (framesRendered() % SWEEP_EVERY_FRAMES == 0) s.scene.Sweep();
}

bool GLWindowRenderer::CaptureFrame(PixelImage& out) {
    Impl& s = *m_impl;
    // Before the first frame, or after the target was recreated and not yet drawn, there is
    // nothing to read; `out` is left untouched.
    if (!s.haveFrame || s.fbo == 0) return false;
    SDL_GL_MakeCurrent(s.window, s.context);
    const int w = s.targetWidth, h = s.targetHeight;
    // Four bytes per pixel, 8,294,400 for 1920x1080. The cast comes first so that the product is
    // computed in size_t and not in int.
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    // Rows are packed without padding, whatever was set before; the stride below relies on it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    s.CheckErrors("reading the frame");
    out.width = w;
    out.height = h;
    out.pixels.resize(rows.size());
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {  // GL rows run bottom to top
        // With 1080 rows, output row 0 is GL row 1079 and output row 1079 is GL row 0.
        std::memcpy(&out.pixels[static_cast<size_t>(y) * stride], &rows[static_cast<size_t>(h - 1 - y) * stride], stride);
    }
    // Blending can leave alpha below 255 in the target. The picture is made opaque so that it has
    // no see-through spots when saved.
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    return true;
}

std::string GLWindowRenderer::description() const { return m_impl->description; }

bool GLWindowRenderer::gles() const { return m_impl->es; }

int GLWindowRenderer::glErrorCount() const { return m_impl->glErrors; }

// The size at this moment, which can differ from the last frame's target until Render runs again.
int GLWindowRenderer::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_impl->window, &w, &h);
    return w;
}

int GLWindowRenderer::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_impl->window, &w, &h);
    return h;
}

void GLWindowRenderer::Finish() {
    SDL_GL_MakeCurrent(m_impl->window, m_impl->context);
    // Blocks until the GPU has carried out every command issued so far.
    glFinish();
}

WindowEventRouter& GLWindowRenderer::events() { return m_impl->router; }

std::string GLWindowRenderer::SaveTimestampedScreenshot() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // Gives 15 characters such as 20240131-235959, well within the buffer.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path = m_impl->screenshotFolder + "/bonkaroo-" + stamp + ".png";
    // With an error code, exists does not throw; if the check fails it answers false, and the name
    // at hand is used.
    std::error_code ec;
    for (int n = 2; n < 100 && std::filesystem::exists(path, ec); ++n) {  // several presses a second keep every picture
        path = m_impl->screenshotFolder + "/bonkaroo-" + stamp + "-" + std::to_string(n) + ".png";
    }
    // An empty string tells the caller that no picture was saved.
    return SaveFrameTo(path) ? path : std::string();
}

}  // namespace Engine

/// The module's one entry point, looked up by GLRenderer::Create.
extern "C" __attribute__((visibility("default"))) std::unique_ptr<Engine::GLRenderer> BonkOpenGLRenderer(
    const Engine::GLRendererOptions& options, std::string* error) {
    // C linkage keeps the symbol name plain, so it can be looked up by string. Create casts the
    // address to OpenFn unchecked, so the parameters and return type here must match that type
    // exactly.
    return Engine::GLWindowRenderer::Open(options, error);
}
