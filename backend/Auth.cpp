/*
 * Derives players' signing keys from one server secret and checks request signatures with them.
 * Open loads or creates the secret; Verify gets the player's prepared key from KeyOf, signs the
 * request data and compares. KeyOf looks in the calling thread's copy, then in the shared m_keys,
 * then asks the player store. One thread cannot clear another's copy, so Forget and the periodic
 * renewal raise m_generation instead, and a thread drops its copy when it next sees a different
 * value.
 */
#include "backend/Auth.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "backend/Ids.h"
#include "core/Crypto.h"
#include "core/Debugger.h"

namespace Nimbo {
namespace {

using ZDCore::Utils::Crypto;

constexpr std::size_t SECRET_BYTES = 32;
// Domain separation: the server secret signs nothing but creation keys.
constexpr std::string_view KEY_LABEL = "nimbo creation key\n";

// Entries a request thread keeps before it starts its copy afresh.
constexpr std::size_t THREAD_CACHE_LIMIT = 256;

// The steady clock keeps cache expiry independent of changes to the system time.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Starts at 1 because a new ThreadKeys has owner 0, which must match no Auth.
uint64_t NextInstance() {
    static std::atomic<uint64_t> s_next{1};
    return s_next.fetch_add(1);
}

// Accepts lower-case digits only. Empty text passes, so ReadSecret checks the length as well.
bool IsHex(std::string_view text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// write may take only part of the text, so the loop continues from `done`; a call interrupted by a
// signal is repeated.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> ReadSecret(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Room for 64 digits and a CR LF ending. A 65th digit would also be read and make the length
    // check fail. A failed read leaves the text empty, which is rejected too.
    std::string text(SECRET_BYTES * 2 + 2, '\0');
    const ssize_t n = ::read(fd, text.data(), text.size());
    ::close(fd);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.size() != SECRET_BYTES * 2 || !IsHex(text)) {
        error = path + " does not hold a server secret (64 hexadecimal digits)";
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::unique_ptr<Auth> Auth::Open(const std::string& secretPath, PlayerStore& players, std::string& error) {
    // O_EXCL: two servers starting at once on a fresh folder cannot each write a different secret.
    const int fd = ::open(secretPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const auto secret = Ids::RandomHex(SECRET_BYTES);
        // The secret must be on disk before a key is derived from it: if it were lost in a crash,
        // the next start would make another and the keys already handed out would stop verifying.
        const bool ok = secret && WriteAll(fd, *secret + "\n") && ::fsync(fd) == 0;
        ::close(fd);
        // The partial file is removed, or the next start would find it, take the EEXIST path and
        // fail to read a secret from it.
        if (!ok) {
            ::unlink(secretPath.c_str());
            error = "cannot write the server secret " + secretPath;
            return nullptr;
        }
        return std::unique_ptr<Auth>(new Auth(*secret, players));
    }
    if (errno != EEXIST) {
        error = "cannot create " + secretPath + ": " + std::strerror(errno);
        return nullptr;
    }
    auto secret = ReadSecret(secretPath, error);
    if (!secret) return nullptr;
    struct stat st {};
    // Tests the permission bits of group and others: 0644 leaves 044 and warns, 0600 leaves 0. The
    // server starts either way.
    if (::stat(secretPath.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        ZDCore::Debugger::Warning("server secret " + secretPath + " is readable by other users; chmod 600 it",
                                  ZDCore::Subsystem::Server);
    }
    return std::unique_ptr<Auth>(new Auth(std::move(*secret), players));
}

Auth::Auth(std::string secret, PlayerStore& players)
    : m_secret(std::move(secret)), m_instance(NextInstance()), m_players(players), m_keysSince(SteadyMs()) {}

// The same id gives the same key for as long as the secret and KEY_LABEL stay the same; changing
// either invalidates the keys clients already hold.
std::string Auth::CreationKeyFor(std::string_view playerId) const {
    std::string message(KEY_LABEL);
    message += playerId;
    return Crypto::GetHMAC(m_secret, message);
}

Auth::Verdict Auth::Verify(const std::string& playerId, std::string_view requestData, std::string_view hash) {
    const HmacKey* key = playerId.empty() ? nullptr : KeyOf(playerId);
    if (!key) return Verdict::UnknownPlayer;
    const std::string expected = key->Sign(requestData);
    return Crypto::ConstantTimeEquals(expected, hash) ? Verdict::Ok : Verdict::BadSignature;
}

void Auth::NoteRegistered(const std::string& playerId) {
    std::string key = CreationKeyFor(playerId);
    std::unique_lock lock(m_keysMutex);
    m_keys.emplace(playerId, std::move(key));
}

// Call this after the player is gone from the store; before that, KeyOf could still find the
// player there and cache the key again.
void Auth::Forget(const std::string& playerId) {
    std::unique_lock lock(m_keysMutex);
    m_keys.erase(playerId);
    ++m_generation;  // every thread's copy starts afresh
}

const HmacKey* Auth::KeyOf(const std::string& playerId) {
    // Per-thread copy first: the request threads live as long as the server, and most requests come from
    // players seen a moment ago.
    struct ThreadKeys {
        uint64_t owner = 0;
        uint64_t generation = 0;
        std::unordered_map<std::string, std::unique_ptr<HmacKey>> keys;
    };
    const int64_t now = SteadyMs();
    if (now - m_keysSince.load() > KEY_CACHE_MS) {
        std::unique_lock renew(m_keysMutex);
        // Tested again under the lock, since another thread may have renewed the cache while this
        // one waited.
        if (now - m_keysSince.load() > KEY_CACHE_MS) {
            m_keys.clear();
            m_keysSince.store(now);
            ++m_generation;
        }
    }
    thread_local ThreadKeys local;
    const uint64_t generation = m_generation.load();
    // Clearing happens before the lookup, which is why a pointer from an earlier call may not be
    // kept. With 256 keys held, the next call empties the copy even if it contains the wanted
    // player.
    if (local.owner != m_instance || local.generation != generation || local.keys.size() >= THREAD_CACHE_LIMIT) {
        local.owner = m_instance;
        local.generation = generation;
        local.keys.clear();
    }
    if (auto it = local.keys.find(playerId); it != local.keys.end()) return it->second.get();

    std::string key;
    {
        std::shared_lock lock(m_keysMutex);
        if (auto it = m_keys.find(playerId); it != m_keys.end()) key = it->second;
    }
    if (key.empty()) {
        // Unknown ids are not remembered, so each request with one asks the store, and a player
        // registered later is found without waiting for a renewal.
        if (!m_players.Exists(playerId)) return nullptr;
        NoteRegistered(playerId);
        key = CreationKeyFor(playerId);
    }
    auto prepared = std::make_unique<HmacKey>(key);
    return local.keys.emplace(playerId, std::move(prepared)).first->second.get();
}

}  // namespace Nimbo
