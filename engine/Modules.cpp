/*
 * Loads shared modules on demand and hands out the address of a named entry point. Each file and
 * entry pair is tried once, and its outcome, success or failure, stays in a process-wide table
 * under a mutex.
 */
#include "engine/Modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace Engine {
namespace {

std::vector<std::string> Candidates(const std::string& file) {
    std::vector<std::string> paths;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, this candidate is dropped rather than raising an exception.
    if (!ec) paths.push_back((self.parent_path() / file).string());
#ifdef BONK_MODULE_DIR
    paths.push_back((std::filesystem::path(BONK_MODULE_DIR) / file).string());
#endif
    return paths;
}

struct Loaded {
    void* entry = nullptr;
    std::string failure;
};

}  // namespace

void* Modules::Entry(const std::string& file, const char* entry, std::string* error) {
    static std::mutex lock;
    static std::map<std::pair<std::string, std::string>, Loaded> loaded;
    // Held during dlopen too, so a module's static initialisers must not call Entry: the mutex is
    // not recursive.
    std::lock_guard<std::mutex> guard(lock);
    auto [it, fresh] = loaded.try_emplace({file, entry});
    Loaded& l = it->second;
    if (fresh) {
        std::string reasons;
        for (const std::string& path : Candidates(file)) {
            if (!std::filesystem::exists(path)) continue;
            // Kept for the process: the module's code and its libraries' state outlive every user.
            void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr) {
                reasons += std::string(" ") + dlerror() + ";";
                continue;
            }
            l.entry = dlsym(handle, entry);
            if (l.entry != nullptr) break;
            reasons += " " + path + " has no " + entry + ";";
        }
        if (l.entry == nullptr)
            l.failure = "the module " + file + " cannot be loaded:" +
                        (reasons.empty() ? std::string(" not found next to the program") : reasons);
    }
    if (l.entry == nullptr && error != nullptr) *error = l.failure;
    return l.entry;
}

}  // namespace Engine
