#pragma once
// Renderer: the render slot of the frame (slot 9 of App::Frame) behind one small interface, with two
// backends: NullRenderer (headless, draws nothing) and GLRenderer (an SDL2 window with OpenGL).
//
// The current renderer is the one constructed last that still exists; Renderer::SaveScreenshot writes
// its last finished frame. Game code never talks to a backend directly: it places Camera, Light and
// MeshRenderer components, sets RenderSettings, and builds UI with the UI toolkit.
#include <string>

#include "engine/App.h"
#include "engine/render/PixelImage.h"

namespace Engine {

/// Base of the rendering backends. A FrameSystem: add it to the App (it draws in the render slot).
/// Main thread only.
/// Ownership: owned by whoever adds it to the App (usually the App, as unique_ptr).
class Renderer : public FrameSystem {
public:
    /// Becomes the current renderer.
    Renderer();
    /// Stops being current (the previous renderer does not come back).
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// The current renderer, or nullptr.
    static Renderer* Current();
    /// Writes the current renderer's last finished frame to `path` as PNG. Answers false, with the
    /// reason logged, when there is no renderer, it has no pixels (headless), or the file cannot be
    /// written.
    static bool SaveScreenshot(const std::string& path);

    /// Writes this renderer's last finished frame to `path` as PNG. False, with the reason logged, when
    /// there is no finished frame or the file cannot be written.
    bool SaveFrameTo(const std::string& path);
    /// Copies the last finished frame (rows top to bottom). False when there is none.
    virtual bool CaptureFrame(PixelImage& out) = 0;
    /// True for a backend that produces no pixels.
    virtual bool headless() const = 0;
    /// Short backend name for logs ("null", "OpenGL 4.5 (llvmpipe)").
    virtual std::string description() const = 0;
    /// Frames drawn so far.
    int framesRendered() const { return m_frames; }

protected:
    /// Backends call this once per finished frame.
    void CountFrame() { ++m_frames; }

private:
    int m_frames = 0;
};

}  // namespace Engine
