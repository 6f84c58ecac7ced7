#pragma once
// GLModule: finds and loads the GL renderer module (libbonk_gl.so: GLRenderer's implementation with SDL2
// and libepoxy). The program links neither library, so a headless run never loads the window and GL stack;
// the first GLRenderer::Create loads it. Looked for next to the running program, then where the build put it.
#include <string>

namespace Engine::GLModule {

/// The module's entry point (see GLRenderer.cpp), loaded on the first call and kept for the process. nullptr,
/// with the reason in `error`, when no module can be loaded.
void* Entry(std::string* error);

}  // namespace Engine::GLModule
