#pragma once
// Shared helpers of the fuzz targets: a failed check prints what and the input, then aborts (libFuzzer
// keeps the input as a finding); a private scratch folder for targets that read files.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace BonkFuzz {

[[noreturn]] inline void Fail(const char* target, const char* what, std::string_view input) {
    std::fprintf(stderr, "%s fuzz: %s\n  input (%zu bytes): %.*s\n", target, what, input.size(),
                 static_cast<int>(input.size() < 2000 ? input.size() : 2000), input.data());
    std::abort();
}

/// A folder of this process's own (fuzz workers run side by side), in memory when /dev/shm exists.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string path = base + "/bonk-fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace BonkFuzz
