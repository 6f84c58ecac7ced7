/*
 * Writes files through a synced temporary and a rename, and reads them back whole. Replace runs
 * WriteSynced, the rename and CommitRenames in that order; syncing the data first keeps the final
 * name from pointing at bytes not yet on disk.
 */
#include "core/DurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Preferences.h"

namespace ZDCore::Utils {

namespace {
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // An interrupted write is retried; a short one drops the bytes already written and goes on
        // with the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}
std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent part, and opening "" would fail.
    return folder.empty() ? "." : folder;
}
}  // namespace

bool DurableFile::WriteSynced(const std::string& path, std::string_view bytes, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    // close comes first in the test so the descriptor is released after a failed write too; it may
    // change errno, hence the saved copy.
    if (::close(fd) != 0 || !written) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : savedErrno);
        return false;
    }
    return true;
}

bool DurableFile::Replace(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string tmp = path + ".tmp";
    if (!WriteSynced(tmp, bytes, error) || ::rename(tmp.c_str(), path.c_str()) != 0) {
        // Still empty means the write succeeded and the rename failed.
        if (error.empty()) error = "cannot rename " + tmp + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    CommitRenames(FolderOf(path));
    return true;
}

void DurableFile::CommitRenames(const std::string& folder) {
    const std::string target = folder.empty() ? "." : folder;
    // A true answer means the preferences store takes over the sync.
    if (!Engine::Preferences::DeferFolderSync(target)) SyncFolder(target);
}

void DurableFile::SyncFolder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::optional<std::string> DurableFile::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    // An empty file sets the fail bit on out, not on in, so it reads as an empty string and not as
    // nullopt.
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

bool DurableFile::Exists(const std::string& path) {
    std::error_code ec;
    // The error_code overload answers false on a failed lookup where the other would throw.
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace ZDCore::Utils
