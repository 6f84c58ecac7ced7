#include "server/AuthDetails.h"

#include "core/Base64.h"
#include "core/Cipher.h"
#include "core/Crypto.h"
#include "core/Debugger.h"
#include "core/TimeUtils.h"
#include "engine/Preferences.h"
#include "engine/SystemInfo.h"
#include "server/ResponseObjectHandler.h"

namespace ZDServer::Server {

namespace {

using ZDCore::Utils::AuthenticatedCipher;

constexpr const char* SEALED_PREFIX = "enc1:";
// The preference that says the stored creation key was opened on this device (see AuthDetails.h).
constexpr const char* OPENED_MARK_KEY = "authCreationKeyOpened";
constexpr const char* OPENED_LABEL = "bonkaroo.authCreationKey.opened:";
constexpr size_t SALT_SIZE = 16, NONCE_SIZE = AuthenticatedCipher::NONCE_SIZE, TAG_SIZE = AuthenticatedCipher::TAG_SIZE;

// 32 key bytes for this device and salt (HMAC-SHA256 of a fixed label and the salt, keyed by the device id).
std::string DeviceKey(const std::string& salt) {
    std::string label = "bonkaroo.authCreationKey.v1:" + ZDCore::Utils::Base64::Encode(salt);
    return ZDCore::Utils::Base64::Decode(
               ZDCore::Utils::Crypto::GetHMAC(Engine::SystemInfo::DeviceUniqueIdentifier(), label))
        .value_or(std::string());
}

}  // namespace

std::string AuthDetails::SealCreationKey(const std::string& plain) {
    if (plain.empty()) return {};
    std::optional<std::string> salt = AuthenticatedCipher::RandomBytes(SALT_SIZE);
    std::optional<std::string> nonce = AuthenticatedCipher::RandomBytes(NONCE_SIZE);
    if (!salt || !nonce) return {};
    std::optional<std::string> sealed = AuthenticatedCipher::Seal(DeviceKey(*salt), *nonce, plain);
    if (!sealed) return {};
    return SEALED_PREFIX + ZDCore::Utils::Base64::Encode(*salt + *nonce + *sealed);
}

std::string AuthDetails::OpenCreationKey(const std::string& stored) {
    if (stored.rfind(SEALED_PREFIX, 0) != 0) return stored;  // empty, or written in the clear by an older build
    std::string blob = ZDCore::Utils::Base64::Decode(std::string_view(stored).substr(5)).value_or(std::string());
    if (blob.size() < SALT_SIZE + NONCE_SIZE + TAG_SIZE) return {};
    const std::string_view view(blob);
    return AuthenticatedCipher::Open(DeviceKey(blob.substr(0, SALT_SIZE)), view.substr(SALT_SIZE, NONCE_SIZE),
                                     view.substr(SALT_SIZE + NONCE_SIZE))
        .value_or(std::string());
}

std::string AuthDetails::OpenedMark(const std::string& stored) {
    if (stored.rfind(SEALED_PREFIX, 0) != 0) return {};
    std::string blob = ZDCore::Utils::Base64::Decode(std::string_view(stored).substr(5)).value_or(std::string());
    if (blob.size() < SALT_SIZE + NONCE_SIZE + TAG_SIZE) return {};
    return ZDCore::Utils::Crypto::GetHMAC(DeviceKey(blob.substr(0, SALT_SIZE)), OPENED_LABEL + stored);
}

void AuthDetails::LoadFromPlayerPreferences() {
    using Engine::Preferences;
    const std::string storedKey = Preferences::GetString("authCreationKey", "");
    authPlayerId = Preferences::GetString("authPlayerId", "");
    authCreationKey.clear();
    m_sealedCreationKey.clear();
    const std::string mark = OpenedMark(storedKey);
    if (!mark.empty() && ZDCore::Utils::Crypto::ConstantTimeEquals(mark, Preferences::GetString(OPENED_MARK_KEY, ""))) {
        // Opened on this device before: it opens here, when the first request is signed.
        m_sealedCreationKey = storedKey;
        creationKeyUnreadable = false;
    } else {
        authCreationKey = OpenCreationKey(storedKey);
        // A key sealed for another device (the data folder restored on another machine, or a new machine id)
        // can never sign a request the server accepts: keeping its player would mean 401 on every start.
        // Forget that player; the start-up then registers this install as a new one.
        creationKeyUnreadable = !storedKey.empty() && authCreationKey.empty();
        if (!mark.empty() && !creationKeyUnreadable) Preferences::SetString(OPENED_MARK_KEY, mark);
    }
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

const std::string& AuthDetails::CreationKey() {
    if (!m_sealedCreationKey.empty()) {
        // A key set meanwhile (registration) wins over the stored one.
        if (authCreationKey.empty()) {
            authCreationKey = OpenCreationKey(m_sealedCreationKey);
            if (authCreationKey.empty())
                ZDCore::Debugger::Error("the stored creation key of player " + authPlayerId + " cannot be opened",
                                        ZDCore::Subsystem::Server);
        }
        m_sealedCreationKey.clear();
    }
    return authCreationKey;
}

void AuthDetails::SaveToPlayerPreferences() const {
    using Engine::Preferences;
    // Re-sealing makes a new random text each time; keep the stored one while it still holds this key, so an
    // unchanged identity does not rewrite the store. A stored key not opened yet is unchanged by definition.
    std::string stored = Preferences::GetString("authCreationKey", "");
    if (!m_sealedCreationKey.empty() && authCreationKey.empty()) {
        if (stored != m_sealedCreationKey) Preferences::SetString("authCreationKey", m_sealedCreationKey);
    } else {
        bool sealed = stored.rfind(SEALED_PREFIX, 0) == 0;
        if (!(sealed && OpenCreationKey(stored) == authCreationKey) && !(stored.empty() && authCreationKey.empty())) {
            stored = SealCreationKey(authCreationKey);
            Preferences::SetString("authCreationKey", stored);
        }
        const std::string mark = OpenedMark(stored);
        if (mark.empty()) {
            if (Preferences::HasKey(OPENED_MARK_KEY)) Preferences::DeleteKey(OPENED_MARK_KEY);
        } else if (Preferences::GetString(OPENED_MARK_KEY, "") != mark) {
            Preferences::SetString(OPENED_MARK_KEY, mark);
        }
    }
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
    m_sealedCreationKey.clear();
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
