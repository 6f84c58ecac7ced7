/*
 * Tracks the current renderer and writes its last frame to disk. The static call picks the current
 * renderer, then SaveFrameTo captures the pixels and encodes them, logging the outcome at
 * whichever step ends the work.
 */
#include "engine/render/Renderer.h"

#include "engine/Log.h"

namespace Engine {
namespace {
Renderer* s_current = nullptr;
}  // namespace

Renderer::Renderer() { s_current = this; }

Renderer::~Renderer() {
    // Only the current renderer clears the pointer: if A is built, then B, destroying A leaves B
    // current.
    if (s_current == this) s_current = nullptr;
}

Renderer* Renderer::Current() { return s_current; }

bool Renderer::SaveScreenshot(const std::string& path) {
    Renderer* r = s_current;
    if (r == nullptr) {
        Log::Write(LogSeverity::Error, "Render", "screenshot " + path + " not written: no renderer is running");
        return false;
    }
    return r->SaveFrameTo(path);
}

bool Renderer::SaveFrameTo(const std::string& path) {
    PixelImage frame;
    // Capture comes first, so a renderer without a frame never touches the file at path.
    if (!CaptureFrame(frame)) {
        Log::Write(LogSeverity::Error, "Render",
                   "screenshot " + path + " not written: the " + description() +
                       " renderer has no finished frame (headless runs draw nothing; use a window)");
        return false;
    }
    std::string error;
    if (!frame.SavePng(path, &error)) {
        Log::Write(LogSeverity::Error, "Render", "screenshot not written: " + error);
        return false;
    }
    Log::Write(LogSeverity::Message, "Render",
               "screenshot " + path + " (" + std::to_string(frame.width) + "x" + std::to_string(frame.height) + ")");
    return true;
}

}  // namespace Engine
