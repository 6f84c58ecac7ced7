// The preferences store file ("prefs.dat") as read at start. Whatever the bytes, loading either keeps
// entries or quarantines the file (".corrupt") and starts empty; whatever loaded is written back in a form
// that loads again without quarantine and writes back to the same bytes (a fixed point).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Preferences.h"
#include "fuzz/FuzzCheck.h"

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
bool Quarantined(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".corrupt") != std::string::npos) return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string folder = BonkFuzz::ScratchFolder() + "/prefs";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/prefs.dat", std::ios::binary).write(input.data(), static_cast<std::streamsize>(size));

    Engine::Preferences::ResetForTests(folder);
    const bool quarantined = Quarantined(folder);
    if (quarantined && Engine::Preferences::HasKey("probe")) BonkFuzz::Fail("preferences_file", "entries kept from a quarantined file", input);
    // Mark the store changed without changing what it holds, and write it.
    Engine::Preferences::SetString("probe", "x");
    Engine::Preferences::DeleteKey("probe");
    if (!Engine::Preferences::Save()) BonkFuzz::Fail("preferences_file", "a loaded store cannot be saved", input);
    const std::string first = ReadAll(folder + "/prefs.dat");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/prefs.dat", std::ios::binary) << first;
    Engine::Preferences::ResetForTests(folder);
    if (Quarantined(folder)) BonkFuzz::Fail("preferences_file", "the store's own output was quarantined", first);
    Engine::Preferences::SetString("probe", "x");
    Engine::Preferences::DeleteKey("probe");
    Engine::Preferences::Save();
    if (ReadAll(folder + "/prefs.dat") != first) BonkFuzz::Fail("preferences_file", "writing back is not a fixed point", first);
    return 0;
}
