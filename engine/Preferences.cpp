// Preferences store: in-memory typed entries plus one file written atomically.
//
// File format (text, self-describing, binary-safe strings):
//   BONKAROO-PREFS 1\n
//   <kind> <key bytes> <value bytes>\n<key><value>\n     one per entry; kind is s, i or f
//   END <entry count> <checksum>\n
// Ints are decimal, floats the shortest decimal that reads back to the same float. The checksum
// (FNV-1a 64, 16 hex digits) covers every byte before "END", so a truncated, damaged or foreign
// file is recognised instead of being half-read.
#include "engine/Preferences.h"

#include "engine/Application.h"
#include "engine/Log.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {
namespace {

constexpr const char* LOG_TAG = "Preferences";
constexpr const char* FILE_NAME = "prefs.dat";
constexpr std::string_view HEADER = "BONKAROO-PREFS 1\n";
constexpr std::string_view TRAILER = "END ";

using Value = std::variant<std::string, int, float>;
using Entries = std::map<std::string, Value, std::less<>>;

struct Store {
    ~Store();
    std::mutex mutex;
    Entries entries;
    std::string folderOverride;  // set by ResetForTests; empty = the persistent data folder
    std::string folder;          // folder the entries were loaded from
    bool loaded = false;
    bool dirty = false;
    std::string lastSaveError;   // why the last Save() failed; empty after a good one
    int holds = 0;               // HoldSaves() not yet released
    bool saveOwed = false;       // a Save() arrived while held
    std::vector<std::string> foldersOwed;  // DeferFolderSync() while held
    // The writer thread of SaveInBackground: it writes the newest snapshot handed over (`queued`); a
    // newer snapshot replaces one it has not started yet. One write of the files at a time: a
    // synchronous save waits for the write in progress (`writing`) and takes over a queued one.
    std::optional<std::string> queued;  // a whole store file, for `queuedFolder`
    std::string queuedFolder;
    bool writing = false;
    bool stopping = false;
    std::thread* writer = nullptr;  // started by the first background save of this process
    pid_t writerPid = 0;            // the process that started it (a forked child starts its own)
    std::condition_variable wake;   // a snapshot was queued, or the store is going away
    std::condition_variable idle;   // a write ended
};

Store& TheStore() {
    static Store store;
    return store;
}

void Warn(const std::string& text) { Log::Write(LogSeverity::Warning, LOG_TAG, text); }

std::string ErrnoText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

uint64_t Checksum(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

template <typename T>
void AppendNumber(std::string& out, T value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

template <typename T>
std::optional<T> ParseWhole(std::string_view text, int base = 10) {
    T value{};
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>) {
        r = std::from_chars(text.data(), text.data() + text.size(), value);
    } else {
        r = std::from_chars(text.data(), text.data() + text.size(), value, base);
    }
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string Serialize(const Entries& entries) {
    size_t estimate = HEADER.size() + 48;
    for (const auto& [key, value] : entries) {
        estimate += key.size() + 40;
        if (const auto* s = std::get_if<std::string>(&value)) estimate += s->size();
    }
    std::string out;
    out.reserve(estimate);
    out += HEADER;
    std::string number;
    for (const auto& [key, value] : entries) {
        std::string_view text;
        char kind;
        number.clear();
        if (const auto* s = std::get_if<std::string>(&value)) {
            kind = 's';
            text = *s;
        } else if (const auto* i = std::get_if<int>(&value)) {
            kind = 'i';
            AppendNumber(number, *i);
            text = number;
        } else {
            kind = 'f';
            AppendNumber(number, std::get<float>(value));
            text = number;
        }
        out += kind;
        out += ' ';
        AppendNumber(out, key.size());
        out += ' ';
        AppendNumber(out, text.size());
        out += '\n';
        out += key;
        out += text;
        out += '\n';
    }
    const uint64_t sum = Checksum(out);
    out += TRAILER;
    AppendNumber(out, entries.size());
    out += ' ';
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(sum));
    out += hex;
    out += '\n';
    return out;
}

// Reads the token up to `stop` at `pos`, advancing past the stop character.
std::optional<std::string_view> Token(std::string_view text, size_t& pos, char stop) {
    size_t end = text.find(stop, pos);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view token = text.substr(pos, end - pos);
    pos = end + 1;
    return token;
}

// Parses a whole store file; nullopt when it is not exactly one complete, intact store.
std::optional<Entries> Parse(std::string_view text) {
    if (text.substr(0, HEADER.size()) != HEADER) return std::nullopt;
    Entries entries;
    size_t pos = HEADER.size();
    while (text.substr(pos, TRAILER.size()) != TRAILER) {
        if (pos + 2 > text.size() || text[pos + 1] != ' ') return std::nullopt;
        const char kind = text[pos];
        pos += 2;
        auto keyLen = Token(text, pos, ' ');
        auto valueLen = Token(text, pos, '\n');
        if (!keyLen || !valueLen) return std::nullopt;
        auto k = ParseWhole<size_t>(*keyLen);
        auto v = ParseWhole<size_t>(*valueLen);
        if (!k || !v || *k > text.size() - pos || *v > text.size() - pos - *k ||
            pos + *k + *v >= text.size() || text[pos + *k + *v] != '\n')
            return std::nullopt;
        std::string key(text.substr(pos, *k));
        std::string_view raw = text.substr(pos + *k, *v);
        pos += *k + *v + 1;
        Value value;
        if (kind == 's') {
            value = std::string(raw);
        } else if (kind == 'i') {
            auto i = ParseWhole<int>(raw);
            if (!i) return std::nullopt;
            value = *i;
        } else if (kind == 'f') {
            auto f = ParseWhole<float>(raw);
            if (!f) return std::nullopt;
            value = *f;
        } else {
            return std::nullopt;
        }
        if (!entries.emplace(std::move(key), std::move(value)).second) return std::nullopt;
    }
    const uint64_t expected = Checksum(text.substr(0, pos));
    pos += TRAILER.size();
    auto count = Token(text, pos, ' ');
    auto sum = Token(text, pos, '\n');
    if (!count || !sum || pos != text.size()) return std::nullopt;
    auto n = ParseWhole<size_t>(*count);
    auto s = ParseWhole<uint64_t>(*sum, 16);
    if (!n || *n != entries.size() || !s || *s != expected) return std::nullopt;
    return entries;
}

// Whole file into `out`. False on any read error (ENOENT is reported through errno).
bool ReadFile(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int saved = errno;
            ::close(fd);
            errno = saved;
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Renames `from` to `to` only if `to` does not exist yet.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// Keeps a damaged store file for inspection under the first free ".corrupt" name.
void MoveAside(const std::string& path, const std::string& why) {
    for (int n = 0; n < 1000; ++n) {
        std::string target = path + ".corrupt" + (n == 0 ? std::string() : "." + std::to_string(n));
        if (RenameNoReplace(path, target)) {
            Warn("preferences file " + path + " " + why + "; kept as " + target + ", starting empty");
            return;
        }
        if (errno != EEXIST) break;
    }
    Log::Write(LogSeverity::Error, LOG_TAG,
               "preferences file " + path + " " + why + " and could not be moved aside (" +
                   std::strerror(errno) + "); starting empty");
}

std::string FolderOf(const Store& s) {
    return s.folderOverride.empty() ? Application::PersistentDataPath() : s.folderOverride;
}

std::string PathIn(const std::string& folder) { return folder + "/" + FILE_NAME; }

void LoadLocked(Store& s) {
    s.entries.clear();
    s.dirty = false;
    s.loaded = true;
    s.folder = FolderOf(s);
    const std::string path = PathIn(s.folder);
    // A temporary left by a save that was interrupted; the store file itself is still whole.
    ::unlink((path + ".tmp").c_str());
    std::string text;
    if (!ReadFile(path, text)) {
        if (errno == ENOENT) return;
        MoveAside(path, std::string("is unreadable (") + std::strerror(errno) + ")");
        return;
    }
    auto parsed = Parse(text);
    if (!parsed) {
        MoveAside(path, "is truncated or damaged");
        return;
    }
    s.entries = std::move(*parsed);
}

Store& Loaded() {
    Store& s = TheStore();
    if (!s.loaded) LoadLocked(s);
    return s;
}

template <typename T>
T GetTyped(const std::string& key, const T& defaultValue) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    const Entries& entries = Loaded().entries;
    auto it = entries.find(key);
    if (it == entries.end()) return defaultValue;
    const T* v = std::get_if<T>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

void SetTyped(const std::string& key, Value value) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Entries& entries = Loaded().entries;
    auto it = entries.find(key);
    if (it == entries.end()) {
        entries.emplace(key, std::move(value));
        s.dirty = true;
    } else if (!(it->second == value)) {
        it->second = std::move(value);
        s.dirty = true;
    }
}

// The durable flush of one whole store file: temporary file, fsync, rename over the store file, folder
// fsync. Touches no store state, so the writer thread runs it without the lock. False with `failure`
// set when the disk refused; the temporary is removed then.
bool WriteStoreFile(const std::string& folder, std::string_view bytes, std::string& failure) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = PathIn(folder);
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        failure = ErrnoText("cannot create", tmp);
        Warn(failure);
        return false;
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) failure = ErrnoText("cannot write", tmp);
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = ErrnoText("cannot close", tmp);
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = ErrnoText("cannot replace", path);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        Warn(failure);
        return false;
    }
    // Without this the rename itself may not survive a power cut.
    if (!SyncFolder(folder)) Warn(ErrnoText("cannot sync folder", folder));
    return true;
}

// A forked child inherits the parent's record of a writer thread it does not have (and of the write that
// thread may have had in progress): it forgets that record, and a snapshot the parent had queued is
// written by the child's own next save. The parent's thread object is left alone.
void ForgetParentWriter(Store& s) {
    if (s.writer == nullptr || s.writerPid == ::getpid()) return;
    s.writer = nullptr;
    s.writing = false;
    s.stopping = false;
    if (s.queued) {
        s.queued.reset();
        s.dirty = true;
    }
}

// Waits until no background write is queued or in progress.
void WaitForWriter(Store& s, std::unique_lock<std::mutex>& lock) {
    ForgetParentWriter(s);
    s.idle.wait(lock, [&s] { return !s.queued && !s.writing; });
}

// The synchronous flush. A queued background snapshot is older than the entries: it is dropped and the
// entries written instead, after the write in progress (if any) has ended.
bool SaveLocked(Store& s, std::unique_lock<std::mutex>& lock) {
    ForgetParentWriter(s);
    if (s.queued) {
        s.queued.reset();
        s.dirty = true;
    }
    s.idle.wait(lock, [&s] { return !s.writing; });
    if (!s.dirty) return true;
    std::string failure;
    if (!WriteStoreFile(s.folder, Serialize(s.entries), failure)) {
        s.lastSaveError = failure;
        return false;
    }
    s.dirty = false;
    s.lastSaveError.clear();
    return true;
}

void WriterLoop(Store* store) {
    Store& s = *store;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&s] { return s.queued.has_value() || s.stopping; });
        if (!s.queued) return;  // stopping, with nothing left to write
        const std::string bytes = std::move(*s.queued);
        const std::string folder = s.queuedFolder;
        s.queued.reset();
        s.writing = true;
        lock.unlock();
        std::string failure;
        const bool ok = WriteStoreFile(folder, bytes, failure);
        lock.lock();
        s.writing = false;
        if (ok) {
            s.lastSaveError.clear();
        } else {
            // The entries are still in memory: the next save (of either kind) writes them again.
            s.lastSaveError = failure;
            s.dirty = true;
        }
        s.idle.notify_all();
    }
}

// Hands the entries as they are now to the writer thread, starting it in this process if need be.
void QueueSnapshot(Store& s) {
    ForgetParentWriter(s);
    s.queued = Serialize(s.entries);
    s.queuedFolder = s.folder;
    s.dirty = false;
    if (s.writer == nullptr) {
        s.writerPid = ::getpid();
        s.writer = new std::thread(WriterLoop, &s);
    }
    s.wake.notify_one();
}

Store::~Store() {
    // At exit the snapshot still queued reaches the disk before the process ends.
    if (writer == nullptr || writerPid != ::getpid()) return;
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    writer->join();
    delete writer;
    writer = nullptr;
}

}  // namespace

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    return GetTyped<std::string>(key, defaultValue);
}

int Preferences::GetInt(const std::string& key, int defaultValue) { return GetTyped<int>(key, defaultValue); }

float Preferences::GetFloat(const std::string& key, float defaultValue) {
    return GetTyped<float>(key, defaultValue);
}

void Preferences::SetString(const std::string& key, const std::string& value) { SetTyped(key, value); }

void Preferences::SetInt(const std::string& key, int value) { SetTyped(key, value); }

void Preferences::SetFloat(const std::string& key, float value) { SetTyped(key, value); }

bool Preferences::HasKey(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return Loaded().entries.count(key) != 0;
}

void Preferences::DeleteKey(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (Loaded().entries.erase(key) != 0) s.dirty = true;
}

void Preferences::DeleteAll() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Entries& entries = Loaded().entries;
    if (!entries.empty()) {
        entries.clear();
        s.dirty = true;
    }
}

bool Preferences::Save() {
    Store& s = TheStore();
    std::unique_lock lock(s.mutex);
    if (s.holds > 0) {
        s.saveOwed = true;
        return true;
    }
    return SaveLocked(Loaded(), lock);
}

void Preferences::SaveInBackground() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (s.holds > 0) {
        s.saveOwed = true;
        return;
    }
    Store& loaded = Loaded();
    if (loaded.dirty) QueueSnapshot(loaded);
}

bool Preferences::FinishSaves() {
    Store& s = TheStore();
    std::unique_lock lock(s.mutex);
    WaitForWriter(s, lock);
    return s.lastSaveError.empty();
}

void Preferences::HoldSaves() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    ++s.holds;
}

bool Preferences::ReleaseSaves() {
    Store& s = TheStore();
    std::unique_lock lock(s.mutex);
    if (s.holds == 0 || --s.holds > 0) return true;
    bool ok = true;
    bool storeFolderSynced = false;
    if (s.saveOwed) {
        s.saveOwed = false;
        Store& loaded = Loaded();
        const bool writes = loaded.dirty;
        ok = SaveLocked(loaded, lock);
        storeFolderSynced = ok && writes;
    }
    for (const std::string& folder : s.foldersOwed) {
        if (storeFolderSynced && folder == s.folder) continue;
        if (!SyncFolder(folder)) Warn(ErrnoText("cannot sync folder", folder));
    }
    s.foldersOwed.clear();
    return ok;
}

bool Preferences::DeferFolderSync(const std::string& folder) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (s.holds == 0) return false;
    if (std::find(s.foldersOwed.begin(), s.foldersOwed.end(), folder) == s.foldersOwed.end())
        s.foldersOwed.push_back(folder);
    return true;
}

bool Preferences::SavesHeld() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.holds > 0;
}

std::string Preferences::LastSaveError() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.lastSaveError;
}

void Preferences::Load() {
    Store& s = TheStore();
    std::unique_lock lock(s.mutex);
    WaitForWriter(s, lock);  // what was saved is what is read
    LoadLocked(s);
}

void Preferences::ResetForTests(const std::string& folder) {
    Store& s = TheStore();
    std::unique_lock lock(s.mutex);
    WaitForWriter(s, lock);
    s.folderOverride = folder;
    s.holds = 0;
    s.saveOwed = false;
    s.foldersOwed.clear();
    LoadLocked(s);
}

std::string Preferences::FilePath() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return PathIn(s.loaded ? s.folder : FolderOf(s));
}

}  // namespace Engine
