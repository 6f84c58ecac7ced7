#pragma once
// GLModule: the window's renderer is the module "libbonk_gl.so" (GLRenderer's implementation with SDL2 and
// libepoxy, see Modules.h); GLRenderer::Create (GLModule.cpp) loads it when a window is first wanted.
namespace Engine::GLModule {

/// The module's file name.
inline constexpr const char* FILE_NAME = "libbonk_gl.so";

}  // namespace Engine::GLModule
