#include "engine/render/GLModule.h"

#include <memory>
#include <string>
#include <tuple>

#include "engine/Log.h"
#include "engine/Modules.h"
#include "engine/render/Font.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderList.h"
#include "engine/render/Sprites.h"
#include "engine/render/UiMesh.h"
#include "engine/render/WindowEvents.h"

namespace Engine {
namespace {

constexpr const char* ENTRY = "BonkOpenGLRenderer";

using OpenFn = std::unique_ptr<GLRenderer> (*)(const GLRendererOptions&, std::string*);

// The engine parts only the module calls. A program takes from a static library only the parts something in
// it names, so they are named here, where every program that can open a window links them in; the module
// then finds them in the program (a missing one would fail the module's load).
[[gnu::used]] const auto MODULE_PARTS = std::make_tuple(&RenderList::Build, &WindowEventRouter::Handle,
                                                        &Font::BeginFrameAll, &UiMesh::Build, &Sprites::Revision);

}  // namespace

std::unique_ptr<GLRenderer> GLRenderer::Create(const GLRendererOptions& options, std::string* error) {
    std::string why;
    void* entry = Modules::Entry(GLModule::FILE_NAME, ENTRY, &why);
    if (entry == nullptr) {
        Log::Write(LogSeverity::Error, "Render", why);
        if (error != nullptr) *error = why;
        return nullptr;
    }
    return reinterpret_cast<OpenFn>(entry)(options, error);
}

}  // namespace Engine
