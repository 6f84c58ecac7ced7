#pragma once
// The player's backend identity: install id, player id and the creation key that signs every request,
// kept in the engine's preferences store, one entry per field under the field's name.
//
// The creation key is a secret. It is never logged, and it is stored encrypted at rest ("enc1:" +
// Base64 of salt | nonce | AES-256-GCM ciphertext | tag), under a key derived from this device's identifier
// and the salt, so a copied preferences file or backup does not give the key away. The client still signs
// with the plain key, which lives only in memory. A stored value without the "enc1:" prefix (written by an
// older build) is read as it is and re-written encrypted at the next save; a value that cannot be decrypted
// (another device) reads as empty, so the device registers again.
//
// Opening the key loads the crypto module (and libcrypto), so a start does not open it before its first
// signed request: the preference "authCreationKeyOpened" (an HMAC of the stored text under this device's key
// for it) says that the stored text was opened on this device before, which the start-up needs to know at
// once (a key that cannot be opened forgets its player). Without that mark (a folder from another device, or
// from an older build) the key is opened at load, and the mark written when it opens.
//
// Ownership: a plain value owned by the backend client (Server). Main thread only.
#include <cstdint>
#include <string>

namespace ZDServer::Server {

class ResponseObjectHandler;

/// The stored identity.
class AuthDetails {
public:
    std::string authCreationKey;         ///< signing key issued at registration (a secret); see CreationKey()
    std::string authPlayerId;            ///< the player's object id; empty = not registered
    std::string authInstallId;           ///< install identity made up on first start
    std::string authGameEditionId;       ///< platform edition, "android"
    std::string authGameEditionVersion;  ///< application version the cache was last prepared for
    std::string facebookAccessToken;     ///< kept and saved; nothing sets it
    std::string authResourceVariant;     ///< read from its preference, never written
    bool freezeRequests = false;         ///< requests are frozen (stored as 1/0)
    /// Set by LoadFromPlayerPreferences when a stored creation key could not be opened on this device; the
    /// player it belonged to is then forgotten (authPlayerId ""), so that the install registers again.
    bool creationKeyUnreadable = false;

    /// Reads every field from its preference (strings default "", the flag is the int preference == 1). A
    /// creation key that cannot be opened here forgets the stored player (see creationKeyUnreadable) with a
    /// warning naming it. A sealed key marked as opened on this device stays sealed until CreationKey().
    void LoadFromPlayerPreferences();
    /// The creation key to sign with: authCreationKey, after opening the stored key that
    /// LoadFromPlayerPreferences left sealed (a key set meanwhile wins). Empty when there is none.
    const std::string& CreationKey();
    /// True when there is a creation key to sign with (opened or still sealed); opens nothing.
    bool HasCreationKey() const { return !authCreationKey.empty() || !m_sealedCreationKey.empty(); }
    /// Writes every field but authResourceVariant (the flag as 1/0) and the opened mark, then saves the store.
    void SaveToPlayerPreferences() const;
    /// After registration: player id = the answer's first order id, creation key = the answer's creation
    /// key, authResourceVariant re-read; then SaveToPlayerPreferences.
    void SaveAuth(const ResponseObjectHandler& answer);
    /// authInstallId = Crypto.GetHMAC(key = device epoch ms as decimal text, message = seed as decimal text).
    void initAuthInstallId(int32_t seed);
    /// Deletes every key of the preferences store and saves it.
    void Logout();

    /// The stored (encrypted) form of a creation key on this device; "" for "".
    static std::string SealCreationKey(const std::string& plain);
    /// The creation key from its stored form ("" when it cannot be opened on this device).
    static std::string OpenCreationKey(const std::string& stored);

private:
    /// The opened mark of a stored (sealed) key on this device; "" for a value that is not sealed.
    static std::string OpenedMark(const std::string& stored);

    std::string m_sealedCreationKey;  ///< the stored key, not opened yet (see CreationKey)
};

}  // namespace ZDServer::Server
