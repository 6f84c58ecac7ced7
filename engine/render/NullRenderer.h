#pragma once
// NullRenderer: the headless backend. It counts frames and draws nothing; cameras, lights, meshes and
// the UI draw list are left untouched, so a headless run behaves exactly like a windowed one minus pixels.
#include "engine/render/Renderer.h"

namespace Engine {

/// Renderer that produces no pixels (the default without a display). Main thread.
/// Ownership: owns nothing.
class NullRenderer : public Renderer {
public:
    /// Slot 9: counts the frame.
    void Render() override { CountFrame(); }
    /// Always false: there are no pixels.
    bool CaptureFrame(PixelImage& out) override {
        out = {};
        return false;
    }
    /// True.
    bool headless() const override { return true; }
    /// "null".
    std::string description() const override { return "null"; }
};

}  // namespace Engine
