#pragma once
// Request signatures. Every request but registration carries "auth_player_id" and "request_data_hash", the
// Base64 HMAC-SHA256 of the "request_data" text keyed with the player's creation key; Auth checks it in
// constant time.
//
// Creation keys are not stored anywhere: a player's key is HMAC-SHA256(server secret, player id), so the
// database holds no signing secret and a copy of it cannot sign requests. The server secret is 32 random
// bytes kept in a file of its own (mode 0600), made on first start.
//
// Ownership: Auth owns the server secret and a cache of the keys of players known to exist (shared, plus a
// small copy per request thread so the hot path takes no lock); it borrows the PlayerStore. The cache is
// dropped after KEY_CACHE_MS, so a player erased through another server sharing the database stops
// verifying here within that time (at once when erased through this one). Thread-safe.
#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend/HmacKey.h"
#include "backend/Storage/PlayerStore.h"

namespace Nimbo {

/// Signature checking and creation-key derivation.
class Auth {
public:
    /// Reads the server secret from `secretPath`, creating the file (0600) with a new secret when it does
    /// not exist. Null, with `error` set, when the file cannot be read or written or does not hold a secret.
    static std::unique_ptr<Auth> Open(const std::string& secretPath, PlayerStore& players, std::string& error);

    /// The creation key of a player id (44 Base64 characters). Only registration hands it out.
    std::string CreationKeyFor(std::string_view playerId) const;

    /// Result of Verify.
    enum class Verdict { Ok, UnknownPlayer, BadSignature };
    /// Checks that the player exists and that `hash` is the signature of `requestData` under its key.
    Verdict Verify(const std::string& playerId, std::string_view requestData, std::string_view hash);

    /// Records a player registered just now, so its first signed request needs no database lookup.
    void NoteRegistered(const std::string& playerId);
    /// Forgets a player that was erased: its signatures no longer verify.
    void Forget(const std::string& playerId);

    /// How long a known player's key is trusted without asking the database again, ms.
    static constexpr int64_t KEY_CACHE_MS = 60000;

private:
    Auth(std::string secret, PlayerStore& players);
    /// The prepared key of a player that exists, or nullptr for an unknown id. The pointer stays valid on
    /// this thread until its next call.
    const HmacKey* KeyOf(const std::string& playerId);

    const std::string m_secret;
    const uint64_t m_instance;  // tells this Auth's per-thread cache entries from another's
    PlayerStore& m_players;
    std::shared_mutex m_keysMutex;
    std::unordered_map<std::string, std::string> m_keys;  // player id -> creation key, players known to exist
    std::atomic<int64_t> m_keysSince{0};                  // when m_keys was started afresh (steady ms)
    std::atomic<uint64_t> m_generation{0};                // moves on each Forget and cache renewal
};

}  // namespace Nimbo
