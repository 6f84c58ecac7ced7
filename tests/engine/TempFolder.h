#pragma once
// A fresh folder under the system's temporary directory for one test, removed with everything in
// it when the test ends. Unique per instance, so suites stay independent under `ctest -j`.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace BonkTest {

/// Owns one temporary folder: created in the constructor, deleted recursively in the destructor.
class TempFolder {
public:
    /// Creates "<tmp>/<prefix>-XXXXXX"; throws when the system cannot create it (the test then fails).
    explicit TempFolder(const std::string& prefix = "bonk-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// The folder's absolute path.
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace BonkTest
