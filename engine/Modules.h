#pragma once
// Modules: the engine's optional parts that need heavy libraries (the window's GL renderer, the video
// decoder) are shared modules of their own, loaded the first time they are used, so a program that never
// opens a window or plays a video never loads those libraries. A module is looked for next to the running
// program, then in the folder the build put it in. The program exports the engine's names, so a module works
// on the program's own engine state.
#include <string>

namespace Engine::Modules {

/// The address of `entry` in the module file `file` ("libbonk_gl.so"), loaded on the first call and kept
/// for the process. nullptr, with the reason in `error`, when the module cannot be loaded or lacks the
/// entry (the reason is kept: later calls answer the same without trying again). Any thread.
void* Entry(const std::string& file, const char* entry, std::string* error);

}  // namespace Engine::Modules
