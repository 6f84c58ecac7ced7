#pragma once
// RenderSetup: picks and installs the renderer a run asks for, so the program's main() makes one call.
//   window wanted, display present  → GLRenderer in a visible window;
//   window wanted, no display       → GLRenderer on SDL's offscreen driver (real pixels, no window);
//   no window wanted                → NullRenderer.
// A GL renderer that cannot start (no GL 3.3 / GLES 3) falls back to the NullRenderer with the reason
// logged, so the game always runs.
#include <string>

#include "engine/render/GLRenderer.h"

namespace Engine {

class App;
class InputSystem;

/// What InstallRenderer did.
struct RenderSetupResult {
    Renderer* renderer = nullptr;      ///< The installed renderer (owned by the App); never null.
    GLRenderer* gl = nullptr;          ///< The same renderer when it is the GL one, else null.
    bool offscreen = false;            ///< True when GL draws without a window.
    std::string fallbackReason;        ///< Why GL was wanted but the null renderer runs ("" otherwise).
};

/// Adds the renderer to `app` (see the file comment) and, for GL, connects its window events to `input`
/// (may be null). `haveDisplay` is usually Application::HasDisplay(). Main thread, before the first frame.
RenderSetupResult InstallRenderer(App& app, InputSystem* input, bool wantWindow, bool haveDisplay,
                                  GLRendererOptions options = {});

}  // namespace Engine
