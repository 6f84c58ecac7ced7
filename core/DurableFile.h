#pragma once
// Crash-safe file writing for the kit's own files (cache generations, analytics pages): write a temporary
// file, fsync it, rename it into place, fsync the folder. A crash at any instant leaves the old file or the
// new one, whole. While the preferences store holds its saves (start-up, pause, quit) the folder's fsync is
// left to the hold's end, where one fsync of the folder covers every file renamed into it meanwhile; until
// then a power cut may bring back the old file, still whole. Any thread; no shared state.
#include <optional>
#include <string>
#include <string_view>

namespace ZDCore::Utils {

/// Durable file helpers. Static only.
class DurableFile {
public:
    /// Creates (or truncates) `path`, writes `bytes` and fsyncs it. False with `error` set on failure.
    static bool WriteSynced(const std::string& path, std::string_view bytes, std::string& error);
    /// WriteSynced to `path` + ".tmp", then renames it over `path` and syncs the folder (CommitRenames). False
    /// (the temporary file removed, `path` untouched) with `error` set on failure.
    static bool Replace(const std::string& path, std::string_view bytes, std::string& error);
    /// Makes a rename inside `folder` survive a power cut, now.
    static void SyncFolder(const std::string& folder);
    /// Makes the renames inside `folder` survive a power cut: now, or when the preferences store's hold
    /// ends if one is in force (see the file comment).
    static void CommitRenames(const std::string& folder);
    /// The whole file, or nullopt when it cannot be read.
    static std::optional<std::string> Read(const std::string& path);
    /// True for an existing regular file.
    static bool Exists(const std::string& path);
};

}  // namespace ZDCore::Utils
