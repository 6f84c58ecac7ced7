/*
 * Tries the OpenGL renderer when a window is wanted and otherwise, or when that fails, adds the
 * null renderer, so each path returns an installed one.
 */
#include "engine/render/RenderSetup.h"

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/NullRenderer.h"

namespace Engine {

RenderSetupResult InstallRenderer(App& app, InputSystem* input, bool wantWindow, bool haveDisplay,
                                  GLRendererOptions options) {
    RenderSetupResult result;
    if (wantWindow) {
        if (!haveDisplay) {
            options.videoDriver = "offscreen";
            options.visible = false;
            options.vsync = false;
            result.offscreen = true;
        }
        std::string error;
        if (std::unique_ptr<GLRenderer> gl = GLRenderer::Create(options, &error)) {
            result.gl = gl.get();
            // Raw pointers are taken, and input connected, before the move below empties gl; the
            // renderer itself stays at the same address.
            result.renderer = gl.get();
            if (input != nullptr) gl->ConnectInput(*input);
            app.AddSystem(std::move(gl));
            return result;
        }
        // Undoes the flag set before the attempt, since the null renderer draws nothing offscreen.
        result.offscreen = false;
        result.fallbackReason = error;
        Log::Write(LogSeverity::Error, "Render", "no OpenGL window (" + error + "): running on the null renderer");
    }
    result.renderer = static_cast<Renderer*>(app.AddSystem(std::make_unique<NullRenderer>()));
    return result;
}

}  // namespace Engine
