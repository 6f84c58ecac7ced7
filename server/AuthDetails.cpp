#include "server/AuthDetails.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "core/Base64.h"
#include "core/Crypto.h"
#include "core/Debugger.h"
#include "core/TimeUtils.h"
#include "engine/Preferences.h"
#include "engine/SystemInfo.h"
#include "server/ResponseObjectHandler.h"

namespace ZDServer::Server {

namespace {

constexpr const char* SEALED_PREFIX = "enc1:";
constexpr size_t SALT_SIZE = 16, NONCE_SIZE = 12, TAG_SIZE = 16;

// 32 key bytes for this device and salt (HMAC-SHA256 of a fixed label and the salt, keyed by the device id).
std::string DeviceKey(const std::string& salt) {
    std::string label = "bonkaroo.authCreationKey.v1:" + ZDCore::Utils::Base64::Encode(salt);
    return ZDCore::Utils::Base64::Decode(
               ZDCore::Utils::Crypto::GetHMAC(Engine::SystemInfo::DeviceUniqueIdentifier(), label))
        .value_or(std::string());
}

struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

std::string AuthDetails::SealCreationKey(const std::string& plain) {
    if (plain.empty()) return {};
    std::string salt(SALT_SIZE, '\0'), nonce(NONCE_SIZE, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SALT_SIZE) != 1 ||
        RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), NONCE_SIZE) != 1)
        return {};
    std::string key = DeviceKey(salt);
    CipherCtx c;
    std::string out(plain.size(), '\0'), tag(TAG_SIZE, '\0');
    int len = 0, total = 0;
    if (key.size() != 32 || !c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NONCE_SIZE, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, U(key), U(nonce)) != 1 ||
        EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(out.data()), &len, U(plain),
                          static_cast<int>(plain.size())) != 1)
        return {};
    total = len;
    if (EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, TAG_SIZE, tag.data()) != 1)
        return {};
    out.resize(static_cast<size_t>(total + len));
    return SEALED_PREFIX + ZDCore::Utils::Base64::Encode(salt + nonce + out + tag);
}

std::string AuthDetails::OpenCreationKey(const std::string& stored) {
    if (stored.rfind(SEALED_PREFIX, 0) != 0) return stored;  // empty, or written in the clear by an older build
    std::string blob = ZDCore::Utils::Base64::Decode(std::string_view(stored).substr(5)).value_or(std::string());
    if (blob.size() < SALT_SIZE + NONCE_SIZE + TAG_SIZE) return {};
    std::string salt = blob.substr(0, SALT_SIZE), nonce = blob.substr(SALT_SIZE, NONCE_SIZE);
    std::string tag = blob.substr(blob.size() - TAG_SIZE);
    std::string cipher = blob.substr(SALT_SIZE + NONCE_SIZE, blob.size() - SALT_SIZE - NONCE_SIZE - TAG_SIZE);
    std::string key = DeviceKey(salt);
    CipherCtx c;
    std::string out(cipher.size(), '\0');
    int len = 0, total = 0;
    bool ok = key.size() == 32 && c.ctx &&
              EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NONCE_SIZE, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, U(key), U(nonce)) == 1 &&
              EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(out.data()), &len, U(cipher),
                                static_cast<int>(cipher.size())) == 1;
    total = len;
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, TAG_SIZE, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
    if (!ok) return {};
    out.resize(static_cast<size_t>(total + len));
    return out;
}

void AuthDetails::LoadFromPlayerPreferences() {
    using Engine::Preferences;
    const std::string storedKey = Preferences::GetString("authCreationKey", "");
    authCreationKey = OpenCreationKey(storedKey);
    authPlayerId = Preferences::GetString("authPlayerId", "");
    // A key sealed for another device (the data folder restored on another machine, or a new machine id) can
    // never sign a request the server accepts: keeping its player would mean 401 on every start. Forget that
    // player; the start-up then registers this install as a new one.
    creationKeyUnreadable = !storedKey.empty() && authCreationKey.empty();
    if (creationKeyUnreadable && !authPlayerId.empty()) {
        ZDCore::Debugger::Warning("the stored creation key of player " + authPlayerId +
                                      " cannot be opened on this device (data restored from another machine, or the "
                                      "machine id changed); registering again as a new player",
                                  ZDCore::Subsystem::Server);
        authPlayerId.clear();
    }
    authInstallId = Preferences::GetString("authInstallId", "");
    authGameEditionId = Preferences::GetString("authGameEditionId", "");
    authGameEditionVersion = Preferences::GetString("authGameEditionVersion", "");
    facebookAccessToken = Preferences::GetString("facebookAccessToken", "");
    authResourceVariant = Preferences::GetString("authResourceVariant", "");
    freezeRequests = Preferences::GetInt("freezeRequests", 0) == 1;
}

void AuthDetails::SaveToPlayerPreferences() const {
    using Engine::Preferences;
    // Re-sealing makes a new random text each time; keep the stored one while it still holds this key, so an
    // unchanged identity does not rewrite the store.
    std::string stored = Preferences::GetString("authCreationKey", "");
    bool sealed = stored.rfind(SEALED_PREFIX, 0) == 0;
    if (!(sealed && OpenCreationKey(stored) == authCreationKey) && !(stored.empty() && authCreationKey.empty()))
        Preferences::SetString("authCreationKey", SealCreationKey(authCreationKey));
    Preferences::SetString("authPlayerId", authPlayerId);
    Preferences::SetString("authInstallId", authInstallId);
    Preferences::SetString("authGameEditionId", authGameEditionId);
    Preferences::SetString("authGameEditionVersion", authGameEditionVersion);
    Preferences::SetString("facebookAccessToken", facebookAccessToken);
    Preferences::SetInt("freezeRequests", freezeRequests ? 1 : 0);
    Preferences::Save();
}

void AuthDetails::SaveAuth(const ResponseObjectHandler& answer) {
    authPlayerId = answer.GetObjectId();
    authCreationKey = answer.GetCreationKey();
    authResourceVariant = Engine::Preferences::GetString("authResourceVariant", "");
    SaveToPlayerPreferences();
}

void AuthDetails::initAuthInstallId(int32_t seed) {
    authInstallId = ZDCore::Utils::Crypto::GetHMAC(std::to_string(ZDCore::Utils::TimeUtils::GetEpochTimeMills()),
                                                   std::to_string(seed));
}

void AuthDetails::Logout() {
    Engine::Preferences::DeleteAll();
    Engine::Preferences::Save();
}

}  // namespace ZDServer::Server
