// The process: command line, shutdown, restart with the same files, many players at once, HTTPS, and the
// settings document's default.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <set>
#include <thread>

#include "tests/backend/BackendFixture.h"

namespace NimboTest {
namespace {

// The tests find a server already running when their body starts. Those that need other flags stop
// it first, require exit status 0 and start it again themselves.
class LifecycleTest : public BackendTest {};

TEST(ServerCommandLine, UnknownFlagIsAOneLineErrorWithStatus2) {
    std::string err;
    // Port 0 is accepted, since the harness starts every server with it, so the unknown flag alone
    // causes the error.
    EXPECT_EQ(RunServerOnce({"--port", "0", "--frobnicate"}, err), 2);
    EXPECT_NE(err.find("--frobnicate"), std::string::npos) << err;
    // The first newline must also be the last character, which means exactly one line. An empty
    // text would pass here too, as npos equals size() - 1 wrapped round, so the search above is
    // what proves there was a message.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    // The highest TCP port is 65535.
    EXPECT_EQ(RunServerOnce({"--port", "99999"}, err), 2);
    EXPECT_EQ(RunServerOnce({"--db"}, err), 2);
    EXPECT_EQ(RunServerOnce({"--cert", "cert.pem"}, err), 2) << "a certificate needs its key";
    EXPECT_EQ(RunServerOnce({"--db", "postgresql:///nimbo"}, err), 2) << "servers sharing a database share a secret";
    EXPECT_NE(err.find("--secret"), std::string::npos) << err;
    EXPECT_EQ(RunServerOnce({"--help"}, err), 0);
}

TEST_F(LifecycleTest, DataSurviveARestart) {
    NimboTestClient client = Registered();
    ASSERT_EQ(client.Do(UpdateCall(client.playerId, JsonTable{{"country", JsonValue("FR")}})).code, 203);
    ASSERT_EQ(client.Do(ConsentCall("v2", "consented", 1700000000000)).code, 203);
    Call upload;
    upload.method = "POST";
    upload.endpoint = "analytics_events";
    upload.args = JsonTable{{"events", JsonValue(JsonList{JsonValue(JsonTable{{"event_type", JsonValue("boot")}})})}};
    ASSERT_EQ(client.Do(upload).code, 201);
    // Taken before the restart, to be compared with what the restarted server reports for the same
    // document.
    const int64_t settingsTime = SettingsOf(client).GetInt64("updated_on");

    // The same port again: the signed request data name the URL, as the client's do.
    const int port = server.Port();
    // Stop() returns 128 plus the signal number for a process killed by a signal, so a server that
    // did not handle SIGINT (2) would give 130 here.
    ASSERT_EQ(server.Stop(SIGINT), 0) << server.LastLog();
    // Start() already passes "--port 0" and appends these arguments after it, so the server has to
    // let the later value win.
    ASSERT_TRUE(server.Start({"--port", std::to_string(port)})) << server.LastLog();

    // A fresh client with only the id and key copied shows that these two are enough to go on as
    // the same player.
    NimboTestClient again(server.BaseUrl());
    again.playerId = client.playerId;
    again.creationKey = client.creationKey;  // the key still signs after the restart
    const Answer self = again.GetSelf();
    ASSERT_EQ(self.code, 200) << self.raw;
    EXPECT_EQ(FirstHit(self).GetString("country"), "FR");
    EXPECT_EQ(self.resources.GetTable("helper_objects")->size(), 1u);
    // Args, default time and URL are all unchanged, so the request data and their signature are
    // byte for byte those of the first upload. On another port the "uri" would differ and so would
    // the signature.
    Call sameUpload = upload;  // the same upload, resent after the restart, is still stored once
    EXPECT_EQ(again.Do(sameUpload).code, 201);
    EXPECT_EQ(Stats()["analytics_events"].GetInt64(), 1);
    EXPECT_EQ(SettingsOf(again).GetInt64("updated_on"), settingsTime)
        << "an unchanged document keeps its time across restarts";
}

TEST_F(LifecycleTest, FiftyConcurrentRegistrationsGetDistinctPlayers) {
    constexpr int COUNT = 50;
    std::vector<NimboTestClient> clients(COUNT, NewClient());
    // Ints, not bools: std::vector<bool> packs neighbours into shared words, so threads writing
    // different elements would race.
    std::vector<int> ok(COUNT, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < COUNT; ++i) {
        // The index is captured by value because the loop variable changes while threads run. Each
        // thread touches only its own elements and neither vector is resized, so no lock is
        // needed.
        threads.emplace_back([&, i] {
            clients[i].installId = "install-" + std::to_string(i);
            ok[i] = clients[i].Register() ? 1 : 0;
        });
    }
    for (auto& t : threads) t.join();
    // Duplicates collapse in a set, so a size of 50 proves that no two players share an id or a
    // key.
    std::set<std::string> ids, keys;
    for (int i = 0; i < COUNT; ++i) {
        EXPECT_EQ(ok[i], 1) << i;
        ids.insert(clients[i].playerId);
        keys.insert(clients[i].creationKey);
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(COUNT));
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(COUNT));
    EXPECT_EQ(Stats()["players"].GetInt64(), COUNT);
    EXPECT_EQ(clients[COUNT - 1].GetSelf().code, 200);
}

TEST_F(LifecycleTest, WithoutAnAdminTokenThereAreNoAdminRoutes) {
    ASSERT_EQ(server.Stop(), 0);
    // Start() reads this flag when it builds the command line, hence the stop before and the start
    // after.
    server.withAdminToken = false;
    ASSERT_TRUE(server.Start()) << server.LastLog();
    // Admin() does send the token, so 404 rather than 401 means the route itself is absent.
    EXPECT_EQ(NimboTestClient::Admin(server.BaseUrl(), "GET", "admin/stats").status, 404);
    EXPECT_EQ(NimboTestClient::Admin(server.BaseUrl(), "POST", "admin/faults", R"({"status": 503})").status, 404);
}

TEST_F(LifecycleTest, ServesTheShippedSettingsDocumentByDefault) {
    const char* assets = std::getenv("BONKAROO_ASSETS");
    std::ifstream in(std::string(assets ? assets : BONK_SOURCE_DIR "/assets") + "/Configs/GameSettings.json");
    std::stringstream text;
    // A file that cannot be opened leaves the text empty. That does not parse to a table, and the
    // test is skipped.
    text << in.rdbuf();
    const JsonValue shipped = NimboTestClient::Parse(text.str());
    if (!shipped.IsTable()) GTEST_SKIP() << "no shipped settings document in this tree";

    ASSERT_EQ(server.Stop(), 0);
    // The last argument drops the --settings flag, so the server has to find the document by
    // itself.
    ASSERT_TRUE(server.Start({}, {}, false)) << server.LastLog();
    const JsonTable settings = SettingsOf(Registered());
    EXPECT_EQ(settings.GetString("object_id"), "settings");
    // Checked in one direction: every shipped key must be served with an equivalent value, while
    // the answer may hold further keys.
    for (const auto& [key, value] : shipped.AsTable()) {
        ASSERT_NE(settings.Find(key), nullptr) << key;
        EXPECT_TRUE(ZDCore::Utils::JsonEquivalent(*settings.Find(key), value)) << key;
    }
}

TEST_F(LifecycleTest, BuiltInSettingsWhileTheShippedDocumentIsMissing) {
    ASSERT_EQ(server.Stop(), 0);
    TempDir emptyAssets;
    // This entry replaces any inherited BONKAROO_ASSETS in the child's environment. The folder
    // lives as long as emptyAssets, so it exists for the whole run.
    ASSERT_TRUE(server.Start({}, {"BONKAROO_ASSETS=" + emptyAssets.Path()}, false)) << server.LastLog();
    const JsonTable settings = SettingsOf(Registered());
    EXPECT_EQ(settings.GetString("gameID"), "quibblet");
    EXPECT_EQ(settings.GetString("abGroup"), "default");

    // A document named on the command line must exist.
    ASSERT_EQ(server.Stop(), 0);
    // Start() passes this path with --settings by default, so removing the file makes that flag
    // name a missing document.
    std::remove(server.SettingsPath().c_str());
    EXPECT_FALSE(server.Start());
}

// A self-signed certificate for 127.0.0.1 and its key, as PEM files.
bool MakeCertificate(const std::string& certPath, const std::string& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // The field counts from zero: 2 means X.509 version 3, the one that may carry the
        // extensions added below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Starting a minute in the past keeps the certificate valid despite small clock
        // differences; it ends after an hour.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer equal to subject, together with signing by its own key below, makes it
        // self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // The client connects by address, so the name check needs an IP entry in the alternative
        // names. CA:TRUE lets the same file serve as the client's trusted root.
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            // X509_add_ext stores a copy, so the extension is freed in each round, also after a
            // failure; freeing null does nothing.
            ok = ok && ext && X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // Signing comes last because the signature covers every field and extension set before it.
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    FILE* c = ok ? std::fopen(certPath.c_str(), "w") : nullptr;
    FILE* k = ok ? std::fopen(keyPath.c_str(), "w") : nullptr;
    // No cipher is given, so the key is written unencrypted and the server can load it without a
    // passphrase.
    ok = c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

TEST_F(LifecycleTest, ServesHttpsWithACertificate) {
    ASSERT_EQ(server.Stop(), 0);
    const std::string cert = dir.Path() + "/cert.pem";
    const std::string key = dir.Path() + "/key.pem";
    ASSERT_TRUE(MakeCertificate(cert, key));
    ASSERT_TRUE(server.Start({"--cert", cert, "--key", key})) << server.LastLog();

    const HttpResult stats = NimboTestClient::Raw("GET", server.BaseUrl(true) + "admin/stats", {},
                                                  {std::string("X-Admin-Token: ") + ServerProcess::ADMIN_TOKEN}, cert);
    EXPECT_EQ(stats.curlCode, 0);
    EXPECT_EQ(stats.status, 200) << stats.body;
    // Status 0 means that no HTTP answer arrived at all.
    EXPECT_EQ(NimboTestClient::Raw("GET", server.BaseUrl(false) + "admin/stats").status, 0) << "no plain HTTP";

    ASSERT_EQ(server.Stop(), 0);
    // The certificate file holds no private key, so naming it as the key must fail.
    EXPECT_FALSE(server.Start({"--cert", cert, "--key", cert})) << "a key that does not load stops the start";
}

}  // namespace
}  // namespace NimboTest
