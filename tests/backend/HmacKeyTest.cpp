// The server's prepared signing key gives exactly the kit's signature.
#include <gtest/gtest.h>

#include "backend/HmacKey.h"
#include "core/Crypto.h"

namespace {

TEST(HmacKey, SignsLikeTheKit) {
    const std::string longKey(200, 'k');  // longer than a SHA-256 block: hashed first
    const std::string binary("\0\xff\x01 text", 8);
    for (const std::string& key : {std::string(), std::string("K8aEew5o/LA50z183fzHyjnfJQ1TKrF4vu9PWbqbSBM="), longKey}) {
        const Nimbo::HmacKey prepared(key);
        EXPECT_TRUE(prepared.Valid());
        for (const std::string& message : {std::string(), std::string(R"({"args":{}, "time":1, "uri":"u"})"), binary}) {
            EXPECT_EQ(prepared.Sign(message), ZDCore::Utils::Crypto::GetHMAC(key, message));
            EXPECT_EQ(prepared.Sign(message), prepared.Sign(message)) << "signing does not consume the key";
        }
    }
}

}  // namespace
