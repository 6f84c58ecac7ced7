#include "engine/render/GLModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <system_error>
#include <tuple>
#include <vector>

#include "engine/Log.h"
#include "engine/render/Font.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderList.h"
#include "engine/render/Sprites.h"
#include "engine/render/UiMesh.h"
#include "engine/render/WindowEvents.h"

namespace Engine {
namespace {

constexpr const char* MODULE_FILE = "libbonk_gl.so";
constexpr const char* ENTRY = "BonkOpenGLRenderer";

std::vector<std::string> Candidates() {
    std::vector<std::string> paths;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) paths.push_back((self.parent_path() / MODULE_FILE).string());
#ifdef BONK_GL_MODULE_PATH
    paths.emplace_back(BONK_GL_MODULE_PATH);
#endif
    return paths;
}

using OpenFn = std::unique_ptr<GLRenderer> (*)(const GLRendererOptions&, std::string*);

// The engine parts only the module calls. A program takes from a static library only the parts something in
// it names, so they are named here, where every program that can open a window links them in; the module
// then finds them in the program (a missing one would fail the module's load).
[[gnu::used]] const auto MODULE_PARTS = std::make_tuple(&RenderList::Build, &WindowEventRouter::Handle,
                                                        &Font::BeginFrameAll, &UiMesh::Build, &Sprites::Revision);

}  // namespace

void* GLModule::Entry(std::string* error) {
    static void* entry = nullptr;
    static std::string failure;
    if (entry != nullptr) return entry;
    if (failure.empty()) {
        std::string reasons;
        for (const std::string& path : Candidates()) {
            if (!std::filesystem::exists(path)) continue;
            // Kept for the process: renderer code and SDL's state must outlive every renderer.
            void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr) {
                reasons += std::string(" ") + dlerror() + ";";
                continue;
            }
            entry = dlsym(handle, ENTRY);
            if (entry != nullptr) return entry;
            reasons += " " + path + " has no " + ENTRY + ";";
        }
        failure = std::string("the GL renderer module ") + MODULE_FILE + " cannot be loaded:" +
                  (reasons.empty() ? std::string(" not found next to the program") : reasons);
    }
    if (error != nullptr) *error = failure;
    return nullptr;
}

std::unique_ptr<GLRenderer> GLRenderer::Create(const GLRendererOptions& options, std::string* error) {
    std::string why;
    void* entry = GLModule::Entry(&why);
    if (entry == nullptr) {
        Log::Write(LogSeverity::Error, "Render", why);
        if (error != nullptr) *error = why;
        return nullptr;
    }
    return reinterpret_cast<OpenFn>(entry)(options, error);
}

}  // namespace Engine
