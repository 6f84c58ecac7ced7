#include "engine/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <exception>
#include <map>
#include <memory>
#include <sstream>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace Engine {
namespace {
// unique_ptr values keep Template addresses stable while other paths are added.
std::map<std::string, std::unique_ptr<Template>>& Registry() {
    static std::map<std::string, std::unique_ptr<Template>> registry;
    return registry;
}

std::string LastSegment(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Resource paths are relative and stay inside the assets folder.
bool IsSafeRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// The whole file, read straight into its string (sized from the file, grown if it grows meanwhile);
// nullopt when it cannot be opened or read (a folder, say).
std::optional<std::string> ReadFile(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) text.resize(static_cast<size_t>(st.st_size));
    size_t used = 0;
    char more[4096];  // past the size the file had: read on until the end
    for (;;) {
        const bool full = used == text.size();
        const ssize_t n = full ? ::read(fd, more, sizeof more) : ::read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        if (full) text.append(more, static_cast<size_t>(n));
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(used);
    return text;
}
}  // namespace

void Resources::Register(const std::string& path, TemplateBuilder builder) {
    auto& slot = Registry()[path];
    slot = std::make_unique<Template>(Template{path, LastSegment(path), std::move(builder)});
}

const Template* Resources::Load(const std::string& path) {
    auto it = Registry().find(path);
    if (it == Registry().end()) {
        Log::Write(LogSeverity::Warning, "Engine", "Resources::Load: no template registered at '" + path + "'");
        return nullptr;
    }
    return it->second.get();
}

bool Resources::Exists(const std::string& path) { return Registry().count(path) != 0; }

std::vector<std::string> Resources::RegisteredPaths() {
    std::vector<std::string> out;
    for (const auto& [path, t] : Registry()) out.push_back(path);
    return out;
}

void Resources::ClearRegistry() { Registry().clear(); }

std::optional<std::string> Resources::LoadText(const std::string& path) {
    if (!IsSafeRelativePath(path)) {
        Log::Write(LogSeverity::Error, "Engine", "Resources::LoadText refused a path outside the assets folder: '" + path + "'");
        return std::nullopt;
    }
    const std::string base = Application::AssetsPath() + "/" + path;
    for (const char* ext : {"", ".txt", ".json", ".bytes", ".csv"}) {
        if (auto text = ReadFile(base + ext)) return text;
    }
    return std::nullopt;
}

int Resources::UnloadUnusedAssets() {
    // Text resources are read on demand and templates are code, so nothing is cached yet.
    return 0;
}

GameObject* Instantiate(const Template* tmpl, Transform* parent) {
    if (!tmpl) return nullptr;
    World* world = World::Current();
    if (!world) {
        Log::Write(LogSeverity::Error, "Engine", "Instantiate without a World: create an Engine::App first");
        return nullptr;
    }
    world->BeginBuild();
    GameObject* root = world->CreateGameObject(tmpl->name, parent);
    try {
        if (tmpl->build) tmpl->build(*root);
    } catch (const std::exception& e) {
        Log::Write(LogSeverity::Error, "Engine", "template '" + tmpl->path + "' builder threw: " + e.what());
    } catch (...) {
        Log::Write(LogSeverity::Error, "Engine", "template '" + tmpl->path + "' builder threw");
    }
    world->EndBuild();
    return root;
}

GameObject* Instantiate(const Template* tmpl, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!tmpl) return nullptr;
    World* world = World::Current();
    if (!world) return Instantiate(tmpl, parent);
    // Place the root before anything comes alive, so Awake already sees the final pose.
    world->BeginBuild();
    GameObject* root = Instantiate(tmpl, parent);
    if (root) root->transform().SetPositionAndRotation(position, rotation);
    world->EndBuild();
    return root;
}

GameObject* Instantiate(const std::string& path, Transform* parent) { return Instantiate(Resources::Load(path), parent); }

}  // namespace Engine
