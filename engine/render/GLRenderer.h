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
/// Ownership: owns the window, the GL context and every GPU resource.
class GLRenderer : public Renderer {
public:
    /// Opens the window and the context. nullptr, with the reason in `error` (and the log), when SDL's
    /// video, the window or a GL 3.3 / GLES 3 context is not available.
    static std::unique_ptr<GLRenderer> Create(const GLRendererOptions& options = {}, std::string* error = nullptr);
    /// Destroys the GPU resources, the context and the window.
    ~GLRenderer() override;

    /// Pumps window events inside `input`'s slot, so they reach Input in the same frame. Optional: the
    /// renderer pumps in its own PollInput as well. The input system must not outlive the renderer's use.
    void ConnectInput(InputSystem& input);
    /// Slot 1: pumps pending window events (WindowEvents.h).
    void PollInput() override;
    /// Slot 9: draws the frame and presents it.
    void Render() override;
    /// Copies the last finished frame (rows top to bottom, opaque). False before the first frame.
    bool CaptureFrame(PixelImage& out) override;
    /// False.
    bool headless() const override { return false; }
    /// "OpenGL 4.5 (Core Profile) Mesa 22.3.6 on llvmpipe ..." and the like.
    std::string description() const override;

    /// True when the context is OpenGL ES.
    bool gles() const;
    /// GL errors seen since creation (each is logged; a correct frame produces none).
    int glErrorCount() const;
    /// Drawable width in pixels (the frame's size).
    int drawableWidth() const;
    /// Drawable height in pixels.
    int drawableHeight() const;
    /// Blocks until the GPU has finished every command issued so far (benchmarks time whole frames).
    void Finish();
    /// Reads every pending window event now (PollInput does this each frame).
    void PumpEvents();
    /// The event router (tests feed it synthetic events; the pump feeds it SDL's).
    WindowEventRouter& events();
    /// Writes the last frame to "<screenshotFolder>/bonkaroo-<date>-<time>.png" (what F12 does). Answers the
    /// path, or "" when nothing was written.
    std::string SaveTimestampedScreenshot();

private:
    struct Impl;
    explicit GLRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Engine
