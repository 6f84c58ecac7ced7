#pragma once
// GLRenderer: the windowed backend. An SDL2 window (720×1280 portrait by default, resizable, high-DPI
// aware) with an OpenGL 3.3 core context, or OpenGL ES 3.0 where that is what the device offers, loaded
// through libepoxy.
//
// Implemented features:
//  - the current camera's view (Camera.h) of every enabled MeshRenderer with the lit colour material:
//    one directional light (Light.h), ambient light, per-object colour and alpha; opaque surfaces first,
//    then transparent ones back to front (RenderList.h);
//  - the sky gradient of RenderSettings (or the camera's solid colour);
//  - the UI on top, from the UI system's draw list: images with colour, sprite and fill amount, texts
//    rasterised with stb_truetype (DejaVu Sans, Font.h);
//  - window events: mouse and touch into the primary pointer, focus → pause/resume, close → quit,
//    resize → ScreenInfo, Escape/back → back button, F12 → screenshot (WindowEvents.h);
//  - screenshots of the last finished frame (Renderer::SaveScreenshot).
// Every frame is drawn into an off-screen framebuffer and then copied to the window, so the last frame
// stays readable after the buffer swap (screenshots at any time, identical pixels with a hidden window).
// Game code never calls SDL or GL; all of it stays behind this class.
#include <memory>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/ui/ScreenInfo.h"

namespace Engine {

class InputDriver;
class InputSystem;
class WindowEventRouter;

/// How to open the window.
struct GLRendererOptions {
    int width = ScreenInfo::DEFAULT_WIDTH;    ///< Window width in points (shrunk to fit a smaller display).
    int height = ScreenInfo::DEFAULT_HEIGHT;  ///< Window height in points.
    std::string title = "Bonkaroo";           ///< Window title.
    bool visible = true;      ///< False: a hidden window (frames are still drawn and capturable).
    bool resizable = true;    ///< The user may resize the window.
    bool vsync = true;        ///< Wait for the display's refresh on each swap.
    bool preferGLES = false;  ///< Try OpenGL ES 3.0 before desktop GL 3.3 core.
    bool pauseOnFocusLoss = true;  ///< Losing window focus pauses the App (the mobile behaviour).
    std::string videoDriver;  ///< SDL video driver to force ("offscreen" renders with no display); "" = SDL's choice.
    std::string screenshotFolder = ".";  ///< Where F12 writes "bonkaroo-<date>-<time>.png".
    /// Simulated unsafe borders in pixels (left, right, top, bottom) for ScreenInfo's safe area; all zero =
    /// the whole window (desktop windows have no notch).
    float safeAreaInsets[4] = {0.f, 0.f, 0.f, 0.f};
};

/// The SDL2 + OpenGL renderer. Add it to the App (it draws in the render slot and pumps window events
/// in the input slot); main thread only; one at a time.
/// The implementation, with SDL2 and libepoxy, is a module of its own ("libbonk_gl.so", next to the
/// program) that Create loads the first time a window is asked for, so a headless run never loads the
/// window and GL libraries at all.
/// Ownership: owns the window, the GL context and every GPU resource.
class GLRenderer : public Renderer {
public:
    /// Opens the window and the context. nullptr, with the reason in `error` (and the log), when the GL
    /// module cannot be loaded, or SDL's video, the window or a GL 3.3 / GLES 3 context is not available.
    static std::unique_ptr<GLRenderer> Create(const GLRendererOptions& options = {}, std::string* error = nullptr);
    /// Destroys the GPU resources, the context and the window.
    ~GLRenderer() override = default;

    /// Pumps window events inside `input`'s slot, so they reach Input in the same frame. Optional: the
    /// renderer pumps in its own PollInput as well. The input system must not outlive the renderer's use.
    virtual void ConnectInput(InputSystem& input) = 0;
    /// False.
    bool headless() const override { return false; }

    /// True when the context is OpenGL ES.
    virtual bool gles() const = 0;
    /// GL errors seen since creation (each is logged; a correct frame produces none).
    virtual int glErrorCount() const = 0;
    /// Drawable width in pixels (the frame's size).
    virtual int drawableWidth() const = 0;
    /// Drawable height in pixels.
    virtual int drawableHeight() const = 0;
    /// Blocks until the GPU has finished every command issued so far (benchmarks time whole frames).
    virtual void Finish() = 0;
    /// Reads every pending window event now (PollInput does this each frame).
    virtual void PumpEvents() = 0;
    /// The event router (tests feed it synthetic events; the pump feeds it SDL's).
    virtual WindowEventRouter& events() = 0;
    /// Writes the last frame to "<screenshotFolder>/bonkaroo-<date>-<time>.png" (what F12 does). Answers the
    /// path, or "" when nothing was written.
    virtual std::string SaveTimestampedScreenshot() = 0;
    // Renderer: PollInput (slot 1) pumps pending window events (WindowEvents.h); Render (slot 9) draws the
    // frame and presents it; CaptureFrame copies the last finished frame (rows top to bottom, opaque; false
    // before the first frame); description() is "OpenGL 4.5 (Core Profile) Mesa 22.3.6 on llvmpipe ...".

protected:
    GLRenderer() = default;
};

}  // namespace Engine
